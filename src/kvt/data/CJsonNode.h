#pragma once

#include "kvt/data/CKeyValueNode.h"

namespace KVT::Data::Json {

class CJsonNode : public KVT::Data::Base::CKeyValueNode
{
};

} // namespace KVT::Data::Json
