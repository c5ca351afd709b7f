// CJsonDocument::parse on any bytes: the reader never fails on malformed
// input, so it must never crash, loop or leak, and its answer depends only on
// the enclosing braces.
#include "FuzzSupport.h"

#include "kvt/data/CJsonDocument.h"
#include "kvt/data/CKeyValueNode.h"

#include <string>

using KVT::Data::Base::CKeyValueNode;
using KVT::Data::Base::CNode;
using KVT::Data::Json::CJsonDocument;

namespace {
// Walks the tree as a reader would; a dangling or cyclic node shows here.
std::size_t visit(const CNode *node, int depth)
{
    std::size_t count = 1;
    if (const auto *pairs = dynamic_cast<const CKeyValueNode *>(node))
        count += pairs->value("text").size() + pairs->value("").size();
    for (const CNode *child : node->children()) {
        if (child->parent() != node)
            FuzzSupport::fail("a child whose parent is not the node that holds it");
        count += visit(child, depth + 1);
    }
    return count;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    static CJsonDocument document;
    const std::string text(reinterpret_cast<const char *>(data), size);

    const bool braces = size >= 2 && text.front() == '{' && text.back() == '}';
    const bool parsed = document.parse(text);
    FUZZ_CHECK(parsed == braces, QByteArray());
    if (!parsed) {
        FUZZ_CHECK(document.root()->children().empty() && document.root()->name().empty(), QByteArray());
        return 0;
    }
    visit(document.root(), 0);
    document.root()->findChild("user");

    // The document is reused: a second text lands in the tree the first one left.
    document.parse(text);
    visit(document.root(), 0);
    document.root()->clear();
    FUZZ_CHECK(document.root()->children().empty() && document.root()->name().empty(), QByteArray());
    return 0;
}
