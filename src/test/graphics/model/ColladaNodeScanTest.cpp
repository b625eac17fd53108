// The scan of a COLLADA document's node hierarchy before import: depth through nesting
// and <instance_node>, nodes instanced in themselves, fan-outs that multiply, and the
// XML constructs (comments, CDATA, quoted '>', entities) a byte scanner must not trip on.
#include "graphics/model/ColladaNodeScan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A document with `libraryNodes` in <library_nodes> and `sceneNodes` in the visual scene.
std::string collada(const std::string &sceneNodes, const std::string &libraryNodes = "") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
           "<library_nodes>" +
           libraryNodes +
           "</library_nodes>\n"
           "<library_visual_scenes><visual_scene id=\"scene\">" +
           sceneNodes + "</visual_scene></library_visual_scenes>\n</COLLADA>\n";
}

std::string nested(int depth, const std::string &inner = "") {
    std::string text;
    for (int i = 0; i < depth; i++) {
        text += "<node id=\"n" + std::to_string(i) + "\">";
    }
    text += inner;
    for (int i = 0; i < depth; i++) {
        text += "</node>";
    }
    return text;
}

// A chain of library nodes c0 -> c1 -> ... each instancing the next `fanOut` times.
std::string instanceChain(int length, int fanOut) {
    std::string text;
    for (int i = 0; i < length; i++) {
        text += "<node id=\"c" + std::to_string(i) + "\">";
        for (int k = 0; k < fanOut; k++) {
            text += "<instance_node url=\"#c" + std::to_string(i + 1) + "\"/>";
        }
        text += "</node>";
    }
    return text + "<node id=\"c" + std::to_string(length) + "\"/>";
}

ColladaNodeScan scan(const std::string &document) {
    return scanColladaNodes(document.data(), document.size(), 256, 100000);
}

struct ScanCase {
    const char *what;
    std::string document;
    size_t depth;
    const char *problem;  // part of the refusal, or null when accepted
};

TEST(ColladaNodeScan, MeasuresTheHierarchyAndRefusesWhatWouldOverflow) {
    const ScanCase cases[] = {
        {"flat", collada("<node id=\"a\"/><node id=\"b\"><node id=\"c\"/></node>"), 2, nullptr},
        {"at the limit", collada(nested(256)), 256, nullptr},
        {"one level more", collada(nested(257)), 257, "257 levels deep, more than the 256"},
        {"ten thousand levels", collada(nested(10000)), 10000, "10000 levels deep"},
        // Instances count with the depth of what they bring in.
        {"chain of instances", collada("<node id=\"top\"><instance_node url=\"#c0\"/></node>", instanceChain(300, 1)),
         302, "302 levels deep"},
        {"instances itself", collada("<node id=\"loop\"><instance_node url=\"#loop\"/></node>"), 0,
         "node 'loop' contains itself"},
        {"instances its ancestor", collada("<node id=\"a\"><node name=\"b\"><instance_node url=\"#a\"/></node></node>"),
         0, "contains itself"},
        {"through the library", collada("<node><instance_node url=\"#x\"/></node>",
                                        "<node id=\"x\"><instance_node url=\"#y\"/></node>"
                                        "<node id=\"y\"><instance_node url=\"#x\"/></node>"),
         0, "contains itself"},
        // Thirty levels of doubling: a billion nodes from a few kilobytes.
        {"doubling fan-out", collada("<node><instance_node url=\"#c0\"/></node>", instanceChain(30, 2)), 32,
         "more than 100000 nodes"},
        {"missing and external targets",
         collada("<node><instance_node url=\"#nowhere\"/><instance_node url=\"other.dae#n\"/></node>"), 1, nullptr},
        // What only looks like nodes is not counted.
        {"comments and character data",
         collada("<!-- " + nested(300) + " --><node><![CDATA[" + nested(300) + "]]></node>"), 1, nullptr},
        {"declarations", "<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY e \"<node>\">]>" + collada(nested(2)), 2,
         nullptr},
        {"quoted angle brackets", collada("<node name=\"a > b\" id='x/>'><node/></node>"), 2, nullptr},
        // References are matched as the XML parser reads them.
        {"character references", collada("<node id=\"loop\"><instance_node url=\"#&#108;o&#x6F;p\"/></node>"), 0,
         "contains itself"},
        {"prefixed elements", collada("<c:node id=\"p\"><c:instance_node url=\"#p\"/></c:node>"), 0,
         "contains itself"},
        {"unclosed document", collada("") + nested(3).substr(0, 40), 3, nullptr},
        {"empty", "", 0, nullptr},
    };
    for (const ScanCase &c : cases) {
        const ColladaNodeScan result = scan(c.document);
        if (c.problem) {
            EXPECT_NE(result.problem.find(c.problem), std::string::npos) << c.what << ": " << result.problem;
        } else {
            EXPECT_TRUE(result.isAccepted()) << c.what << ": " << result.problem;
        }
        if (c.depth != 0) {
            EXPECT_EQ(result.depth, c.depth) << c.what;
        }
    }
}

TEST(ColladaNodeScan, CountsInstancedNodesAtEachUse) {
    // Three uses of a node with two children: 3 * 3 nodes, plus the user and the library
    // node itself.
    const ColladaNodeScan result =
        scan(collada("<node><instance_node url=\"#t\"/><instance_node url=\"#t\"/><instance_node url=\"#t\"/></node>",
                     "<node id=\"t\"><node/><node/></node>"));
    EXPECT_TRUE(result.isAccepted()) << result.problem;
    EXPECT_EQ(result.nodes, 1u + 9u + 3u);
    EXPECT_EQ(result.depth, 3u);
}

}  // namespace
