#pragma once

#include <string>
#include <vector>

namespace KVT::Data::Base {

// A named tree node; it owns its children.
class CNode
{
public:
    CNode() = default;
    virtual ~CNode();
    CNode(const CNode &) = delete;
    CNode &operator=(const CNode &) = delete;

    // Parent becomes null, name empty; children are cleared and deleted, last first.
    virtual void clear();

    void setName(std::string name);
    const std::string &name() const;
    CNode *parent() const;
    const std::vector<CNode *> &children() const;

    // Takes ownership.
    void addChild(CNode *child);
    // First direct child of that name, or null.
    CNode *findChild(const std::string &name) const;

protected:
    void deleteChildren();

    CNode *m_parent = nullptr;
    std::vector<CNode *> m_children;
    std::string m_name;
};

} // namespace KVT::Data::Base
