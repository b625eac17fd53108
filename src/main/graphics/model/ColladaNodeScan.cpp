// The node scan in two steps: a byte scanner over the XML tags that records each
// <node> (its id, name, enclosing node and <instance_node> references), then a walk of
// that graph with an explicit stack that finds its depth and size and any cycle.
//
// Sections: tag scanning; the node graph; the walk.
#include "graphics/model/ColladaNodeScan.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// ---- Tag scanning -------------------------------------------------------------------

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The element name without a namespace prefix.
std::string localName(const std::string &name) {
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

void appendCodePoint(std::string &out, unsigned long value) {
    if (value < 0x80) {
        out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (value >> 6)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (value >> 12)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value <= 0x10FFFF) {
        out.push_back(static_cast<char>(0xF0 | (value >> 18)));
        out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

// An attribute value as the XML parser gives it: entities and character references
// replaced, white space made spaces; then trimmed, so that references a parser might
// or might not match are matched here (more matches only make the scan stricter).
std::string attributeKey(const char *begin, const char *end) {
    std::string out;
    for (const char *p = begin; p < end; p++) {
        if (*p != '&') {
            out.push_back(isSpace(*p) ? ' ' : *p);
            continue;
        }
        const char *semicolon = static_cast<const char *>(memchr(p, ';', static_cast<size_t>(end - p)));
        if (!semicolon) {
            out.push_back(*p);
            continue;
        }
        const std::string entity(p + 1, semicolon);
        static const std::pair<const char *, char> NAMED[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        bool known = false;
        for (const auto &named : NAMED) {
            if (entity == named.first) {
                out.push_back(named.second);
                known = true;
            }
        }
        if (!known && entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            const std::string digits = entity.substr(hex ? 2 : 1);
            if (!digits.empty() && digits.size() <= 8 &&
                digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos) {
                appendCodePoint(out, std::stoul(digits, nullptr, hex ? 16 : 10));
                known = true;
            }
        }
        if (!known) {
            out.append(p, semicolon + 1);
        }
        p = semicolon;
    }
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

struct StartTag {
    std::string name;
    // The attributes the scan needs: id, name and url.
    std::string id;
    std::string nameAttribute;
    std::string url;
    bool selfClosing = false;
};

// Reads the start tag whose name begins at `p`; returns the position after its '>'
// (or the end of the data).
const char *readStartTag(const char *p, const char *end, StartTag &tag) {
    const char *nameBegin = p;
    while (p < end && !isSpace(*p) && *p != '/' && *p != '>') {
        p++;
    }
    tag.name.assign(nameBegin, p);
    while (p < end) {
        if (isSpace(*p)) {
            p++;
        } else if (*p == '>') {
            return p + 1;
        } else if (*p == '/') {
            p++;
            if (p < end && *p == '>') {
                tag.selfClosing = true;
                return p + 1;
            }
        } else {
            const char *attributeBegin = p;
            while (p < end && !isSpace(*p) && *p != '=' && *p != '>' && *p != '/') {
                p++;
            }
            const std::string attribute(attributeBegin, p);
            while (p < end && isSpace(*p)) {
                p++;
            }
            if (p >= end || *p != '=') {
                continue;
            }
            p++;
            while (p < end && isSpace(*p)) {
                p++;
            }
            if (p >= end) {
                break;
            }
            const char *valueBegin;
            const char *valueEnd;
            if (*p == '"' || *p == '\'') {
                const char *close = static_cast<const char *>(memchr(p + 1, *p, static_cast<size_t>(end - p - 1)));
                valueBegin = p + 1;
                valueEnd = close ? close : end;
                p = close ? close + 1 : end;
            } else {
                valueBegin = p;
                while (p < end && !isSpace(*p) && *p != '>') {
                    p++;
                }
                valueEnd = p;
            }
            if (attribute == "id") {
                tag.id = attributeKey(valueBegin, valueEnd);
            } else if (attribute == "name") {
                tag.nameAttribute = attributeKey(valueBegin, valueEnd);
            } else if (attribute == "url") {
                tag.url = attributeKey(valueBegin, valueEnd);
            }
        }
    }
    return end;
}

// The position just after `terminator`, searched from `p`, or the end of the data.
const char *skipPast(const char *p, const char *end, const char *terminator) {
    const size_t length = strlen(terminator);
    const char *found = std::search(p, end, terminator, terminator + length);
    return found == end ? end : found + length;
}

// Skips a declaration such as <!DOCTYPE ...>, whose internal subset may hold '>' in
// brackets and quotes.
const char *skipDeclaration(const char *p, const char *end) {
    int brackets = 0;
    char quote = 0;
    for (; p < end; p++) {
        if (quote) {
            quote = *p == quote ? 0 : quote;
        } else if (*p == '"' || *p == '\'') {
            quote = *p;
        } else if (*p == '[') {
            brackets++;
        } else if (*p == ']') {
            brackets--;
        } else if (*p == '>' && brackets <= 0) {
            return p + 1;
        }
    }
    return end;
}

bool startsWith(const char *p, const char *end, const char *prefix) {
    const size_t length = strlen(prefix);
    return static_cast<size_t>(end - p) >= length && memcmp(p, prefix, length) == 0;
}

// ---- The node graph -------------------------------------------------------------------

// Vertices 0 .. nodes-1 are <node> elements; after them come keys, one per text that
// names a node (an id or a name), which lead to every node of that text. A node leads
// to its nested nodes and to the keys its <instance_node> elements refer to.
struct NodeGraph {
    std::vector<std::vector<uint32_t>> edges;
    std::vector<bool> isKey;
    std::vector<bool> isRoot;
    std::vector<std::string> label;
    std::unordered_map<std::string, uint32_t> keys;

    uint32_t addVertex(bool key, const std::string &text) {
        edges.emplace_back();
        isKey.push_back(key);
        isRoot.push_back(false);
        label.push_back(text);
        return static_cast<uint32_t>(edges.size() - 1);
    }

    uint32_t keyFor(const std::string &text) {
        auto found = keys.find(text);
        if (found != keys.end()) {
            return found->second;
        }
        const uint32_t key = addVertex(true, text);
        keys.emplace(text, key);
        return key;
    }
};

const uint32_t NO_NODE = UINT32_MAX;

NodeGraph readNodeGraph(const char *data, size_t size) {
    NodeGraph graph;
    const char *p = data;
    const char *end = data + size;
    // For each open element, the nearest <node> at or above it.
    std::vector<uint32_t> enclosing;
    while (p < end) {
        p = static_cast<const char *>(memchr(p, '<', static_cast<size_t>(end - p)));
        if (!p) {
            break;
        }
        if (startsWith(p, end, "<!--")) {
            p = skipPast(p + 4, end, "-->");
        } else if (startsWith(p, end, "<![CDATA[")) {
            p = skipPast(p + 9, end, "]]>");
        } else if (startsWith(p, end, "<!")) {
            p = skipDeclaration(p + 2, end);
        } else if (startsWith(p, end, "<?")) {
            p = skipPast(p + 2, end, "?>");
        } else if (startsWith(p, end, "</")) {
            p = skipPast(p + 2, end, ">");
            if (!enclosing.empty()) {
                enclosing.pop_back();
            }
        } else {
            StartTag tag;
            p = readStartTag(p + 1, end, tag);
            const uint32_t parent = enclosing.empty() ? NO_NODE : enclosing.back();
            uint32_t current = parent;
            const std::string name = localName(tag.name);
            if (name == "node") {
                current = graph.addVertex(false, !tag.id.empty() ? tag.id : tag.nameAttribute);
                if (parent == NO_NODE) {
                    graph.isRoot[current] = true;
                } else {
                    graph.edges[parent].push_back(current);
                }
                // Keys are made before an edge list is touched: making one grows the lists.
                for (const std::string *text : {&tag.id, &tag.nameAttribute}) {
                    if (!text->empty()) {
                        const uint32_t key = graph.keyFor(*text);
                        graph.edges[key].push_back(current);
                    }
                }
            } else if (name == "instance_node" && parent != NO_NODE && tag.url.size() > 1 && tag.url[0] == '#') {
                const uint32_t key = graph.keyFor(tag.url.substr(1));
                graph.edges[parent].push_back(key);
            }
            if (!tag.selfClosing) {
                enclosing.push_back(current);
            }
        }
    }
    return graph;
}

// ---- The walk -------------------------------------------------------------------------

uint64_t saturatingAdd(uint64_t a, uint64_t b, uint64_t cap) {
    return a >= cap || b >= cap || a + b >= cap ? cap : a + b;
}

}  // namespace

ColladaNodeScan scanColladaNodes(const char *data, size_t size, size_t maxDepth, uint64_t maxNodes) {
    ColladaNodeScan scan;
    if (!data || size == 0) {
        return scan;
    }
    const NodeGraph graph = readNodeGraph(data, size);
    const size_t count = graph.edges.size();
    // Counting stops just past the limit, so that an exponential fan-out costs no more
    // than a hierarchy at the limit.
    const uint64_t cap = maxNodes + 1;
    enum : uint8_t { UNSEEN, OPEN, DONE };
    std::vector<uint8_t> state(count, UNSEEN);
    std::vector<size_t> depth(count, 0);
    std::vector<uint64_t> nodes(count, 0);

    // Depth-first from every vertex, children finished before their parents.
    struct Frame {
        uint32_t vertex;
        size_t next;
    };
    std::vector<Frame> stack;
    for (uint32_t start = 0; start < count; start++) {
        if (state[start] != UNSEEN) {
            continue;
        }
        stack.push_back({start, 0});
        state[start] = OPEN;
        while (!stack.empty()) {
            Frame &frame = stack.back();
            const uint32_t vertex = frame.vertex;
            if (frame.next < graph.edges[vertex].size()) {
                const uint32_t next = graph.edges[vertex][frame.next++];
                if (state[next] == OPEN) {
                    scan.problem = "node '" + graph.label[next] +
                                   "' contains itself through <instance_node>, the hierarchy would never end";
                    return scan;
                }
                if (state[next] == UNSEEN) {
                    state[next] = OPEN;
                    stack.push_back({next, 0});
                }
                continue;
            }
            size_t deepest = 0;
            uint64_t below = 0;
            for (uint32_t next : graph.edges[vertex]) {
                deepest = std::max(deepest, depth[next]);
                // A key is one of its nodes: count the largest.
                below = graph.isKey[vertex] ? std::max(below, nodes[next]) : saturatingAdd(below, nodes[next], cap);
            }
            depth[vertex] = graph.isKey[vertex] ? deepest : deepest + 1;
            nodes[vertex] = graph.isKey[vertex] ? below : saturatingAdd(below, 1, cap);
            state[vertex] = DONE;
            stack.pop_back();
        }
    }

    for (uint32_t vertex = 0; vertex < count; vertex++) {
        if (graph.isRoot[vertex]) {
            scan.depth = std::max(scan.depth, depth[vertex]);
            scan.nodes = saturatingAdd(scan.nodes, nodes[vertex], cap);
        }
    }
    if (scan.depth > maxDepth) {
        scan.problem = "node hierarchy " + std::to_string(scan.depth) + " levels deep, more than the " +
                       std::to_string(maxDepth) + " levels a model may have";
    } else if (scan.nodes > maxNodes) {
        scan.problem = "node hierarchy of more than " + std::to_string(maxNodes) +
                       " nodes once its <instance_node> references are followed";
    }
    return scan;
}
