#include "kvt/data/CNode.h"

namespace KVT::Data::Base {

CNode::~CNode()
{
    CNode::clear();
}

void CNode::clear()
{
    m_parent = nullptr;
    m_name.clear();
    deleteChildren();
}

void CNode::setName(std::string name)
{
    m_name = std::move(name);
}

const std::string &CNode::name() const
{
    return m_name;
}

CNode *CNode::parent() const
{
    return m_parent;
}

const std::vector<CNode *> &CNode::children() const
{
    return m_children;
}

void CNode::addChild(CNode *child)
{
    child->m_parent = this;
    m_children.push_back(child);
}

CNode *CNode::findChild(const std::string &name) const
{
    for (CNode *child : m_children) {
        if (child->m_name == name)
            return child;
    }
    return nullptr;
}

void CNode::deleteChildren()
{
    // Walks the subtree with an explicit stack rather than recursion, so a tree
    // nested to any depth is torn down without exhausting the call stack. Each
    // node is reached last child first, its own children go before it, and it
    // is cleared (virtually, so its pairs go too) before it is deleted.
    std::vector<CNode *> pending;
    pending.swap(m_children);
    while (!pending.empty()) {
        CNode *node = pending.back();
        if (!node->m_children.empty()) {
            pending.insert(pending.end(), node->m_children.begin(), node->m_children.end());
            node->m_children.clear();
            continue;
        }
        pending.pop_back();
        node->clear();
        delete node;
    }
}

} // namespace KVT::Data::Base
