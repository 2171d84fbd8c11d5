// The "params" object of a bridge request, written from a tool's arguments by
// the record coder, so the host receives each parameter under the name the
// agent used, with the rule every tool follows: an optional argument the agent
// left out is not sent at all, and nothing is put in its place.
#pragma once

#include "core/json/JsonValue.h"
#include "core/models/RecordCoding.h"
#include "server/ToolParameter.h"

#include <boost/mp11/algorithm.hpp>

#include <vector>

namespace ombrix {

/// Every member of the described `arguments` but the `Withheld` ones, which
/// are the tool's own business and never reach the host.
template <auto... Withheld, class Arguments> JsonObject bridgeParameters(const Arguments& arguments) {
    std::vector<JsonObject::Member> members;
    boost::mp11::mp_for_each<toolParameters::Described<Arguments>>([&](auto member) {
        using Member = decltype(member);
        if ((toolParameters::samePointer<Withheld, Member::pointer>() || ...)) return;
        recordCoding::addField<Arguments, Member>(members, arguments);
    });
    return JsonObject(std::move(members));
}

} // namespace ombrix
