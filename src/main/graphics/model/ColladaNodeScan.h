// A cheap look at a COLLADA document's node hierarchy before Assimp imports it. Assimp
// parses and builds the hierarchy recursively, one stack frame per level and per
// <instance_node> it follows, so a deep file overflows the stack and a node that
// instances itself recurses without end. The scan reads the bytes once, without
// recursion, and reports how deep and how large the hierarchy would become.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ColladaNodeScan {
    // Levels of <node> elements, nested or reached through <instance_node>.
    size_t depth = 0;
    // Nodes the imported hierarchy would hold, an instanced node counted at each use;
    // stops counting just past the limit it was given.
    uint64_t nodes = 0;
    // Why the document is refused, empty when it is not.
    std::string problem;

    bool isAccepted() const { return problem.empty(); }
};

// Scans `size` bytes of a COLLADA document. It is refused when its hierarchy is deeper
// than `maxDepth` levels, holds more than `maxNodes` nodes, or instances a node inside
// itself. The scan errs on the safe side: references are matched by id and by name,
// and every <node> counts, also those of libraries no scene uses.
ColladaNodeScan scanColladaNodes(const char *data, size_t size, size_t maxDepth, uint64_t maxNodes);
