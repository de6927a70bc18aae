#pragma once

// Where the tables of a bootstrap text lie, found in one pass over the text
// without parsing any value. The loader then parses a table's rows a batch
// at a time, so that only a batch's parsed form is ever held, never the
// whole document's: at school scale the document's would be several times
// the size of the text. Internal to core/store.

#include <optional>
#include <string_view>
#include <vector>

namespace kitabora::detail {

// One member of the payload's "typed" or "raw" object.
struct PayloadMember {
    std::string_view name;                  // the key as written, without quotes
    std::string_view value;                 // the whole value's text
    std::vector<std::string_view> elements; // an array's elements, each whole
    bool isArray() const { return !value.empty() && value.front() == '['; }
    bool isObject() const { return !value.empty() && value.front() == '{'; }
};

struct PayloadIndex {
    // Empty when the section is missing or is not an object.
    std::vector<PayloadMember> typed;
    std::vector<PayloadMember> raw;
};

// Indexes `text`, which must stay alive and unchanged while the index is
// used. Gives why the text is no JSON object (nothing is indexed then).
// Only the structure is checked here; a table's values are checked when its
// rows are parsed.
std::optional<std::string_view> indexPayload(std::string_view text, PayloadIndex& out);

// The first member of that name, or nullptr.
const PayloadMember* findMember(const std::vector<PayloadMember>& members, std::string_view name);

} // namespace kitabora::detail
