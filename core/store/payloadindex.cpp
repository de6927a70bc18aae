/*
 * Splits a bootstrap text into the members of its two sections and the elements of their arrays,
 * in one forward pass that copies no text: the views handed out point into the caller's buffer.
 * One cursor is shared by the reading methods, each of which leaves it just past what it consumed.
 * A failure records its reason and returns false, which every caller passes straight up, so the
 * scan stops there.
 */
#include "core/store/payloadindex.h"

#include <array>
#include <cstring>

namespace kitabora::detail {

namespace {

// The bytes a value skip must stop at: strings and brackets.
constexpr std::array<bool, 256> kStops = [] {
    std::array<bool, 256> stops{};
    for (const unsigned char c : {'"', '{', '}', '[', ']'})
        stops[c] = true;
    return stops;
}();

class Scanner {
public:
    explicit Scanner(std::string_view text)
        : m_p(text.data())
        , m_end(text.data() + text.size()) {}

    std::optional<std::string_view> error() const { return m_error; }

    // The whole text: one object and nothing after it but white space.
    bool payload(PayloadIndex& out) {
        bool typedSeen = false, rawSeen = false;
        const bool ok = members([&](std::string_view key) {
            // The first member of each name counts and later ones are skipped. The name is used up
            // even when its value is no object: {"typed":1,"typed":{}} leaves the section empty.
            const bool isTyped = key == "typed" && !typedSeen;
            const bool isRaw = key == "raw" && !rawSeen;
            if (!isTyped && !isRaw)
                return skipValue();
            (isTyped ? typedSeen : rawSeen) = true;
            if (peek() != '{')
                return skipValue(); // a section that is not an object has no tables
            return section(isTyped ? out.typed : out.raw);
        });
        if (!ok)
            return false;
        space();
        return m_p == m_end || fail("unexpected text after the payload");
    }

private:
    bool fail(std::string_view why) {
        if (!m_error)
            m_error = why;
        return false;
    }

    void space() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    char peek() {
        space();
        // At the end of the text '\0' matches no expected character, so a cut-off text ends in the
        // caller's error branch without a separate check.
        return m_p < m_end ? *m_p : '\0';
    }

    bool expect(char c, std::string_view why) {
        if (peek() != c)
            return fail(why);
        ++m_p;
        return true;
    }

    // A string; `m_p` stands on its opening quote. A quote ends it unless
    // an odd number of backslashes stands right before it.
    bool string(std::string_view* text = nullptr) {
        const char* start = ++m_p;
        for (;;) {
            const auto* quote =
                static_cast<const char*>(std::memchr(m_p, '"', std::size_t(m_end - m_p)));
            if (!quote)
                return fail("a string is not closed");
            // Counts back over the backslashes, no further than the string's start. In a\" there
            // is one, so the quote is escaped and the search goes on; in a\\" there are two, which
            // escape each other, so the quote closes the string. The text handed out keeps its
            // escapes undecoded.
            const char* escapes = quote;
            while (escapes > start && escapes[-1] == '\\')
                --escapes;
            m_p = quote + 1;
            if ((quote - escapes) % 2 == 0) {
                if (text)
                    *text = std::string_view(start, std::size_t(quote - start));
                return true;
            }
        }
    }

    // Any value, not looked into: brackets are counted, strings skipped
    // whole, scalars run to the next delimiter.
    bool skipValue() {
        const char c = peek();
        if (c == '"')
            return string();
        if (c != '{' && c != '[') {
            const char* start = m_p;
            // The delimiter is left for the caller to read. No progress means there was no value,
            // as in {"a":,}.
            while (m_p < m_end && *m_p != ',' && *m_p != '}' && *m_p != ']' && *m_p != ' ' &&
                   *m_p != '\n' && *m_p != '\r' && *m_p != '\t')
                ++m_p;
            return m_p > start || fail("a value is missing");
        }
        // The first character is an opening bracket, so depth is at least 1 before a closing one
        // lowers it. For {"a":[1]} it runs 1, 2, 1, 0.
        std::size_t depth = 0;
        while (m_p < m_end) {
            const char b = *m_p;
            if (b == '"') {
                if (!string())
                    return false;
            } else {
                ++m_p;
                if (b == '{' || b == '[') {
                    ++depth;
                } else if (--depth == 0) {
                    return true;
                }
            }
            // Halting only at kStops is what lets the branch above take anything but a quote or
            // opening bracket as a closing one.
            while (m_p < m_end && !kStops[static_cast<unsigned char>(*m_p)])
                ++m_p;
        }
        return fail("an object or array is not closed");
    }

    // An object, `readMember(key)` reading each member's value.
    template <typename ReadMember> bool members(ReadMember readMember) {
        if (!expect('{', "an object was expected"))
            return false;
        // An empty object is settled here because the loop insists on a name, which also rejects a
        // comma before the closing brace.
        if (peek() == '}') {
            ++m_p;
            return true;
        }
        for (;;) {
            std::string_view key;
            if (peek() != '"')
                return fail("a member name was expected");
            if (!string(&key) || !expect(':', "a colon was expected") || !readMember(key))
                return false;
            const char next = peek();
            if (next != ',' && next != '}')
                return fail("a comma or closing brace was expected");
            ++m_p;
            if (next == '}')
                return true;
        }
    }

    bool section(std::vector<PayloadMember>& out) {
        return members([&](std::string_view key) {
            PayloadMember m;
            m.name = key;
            // White space must go before the start is taken: isArray and isObject look at the
            // value's first character.
            space();
            const char* start = m_p;
            // Only arrays are split; an object is kept whole in value, with elements left empty.
            const bool ok = peek() == '[' ? elements(m.elements) : skipValue();
            m.value = std::string_view(start, std::size_t(m_p - start));
            out.push_back(std::move(m));
            return ok;
        });
    }

    bool elements(std::vector<std::string_view>& out) {
        ++m_p;
        if (peek() == ']') {
            ++m_p;
            return true;
        }
        for (;;) {
            space();
            const char* start = m_p;
            // For [{"a":1}, 2] this yields {"a":1} and 2. After a trailing comma it meets the
            // closing bracket and fails for want of a value.
            if (!skipValue())
                return false;
            out.emplace_back(start, std::size_t(m_p - start));
            const char next = peek();
            if (next != ',' && next != ']')
                return fail("a comma or closing bracket was expected");
            ++m_p;
            if (next == ']')
                return true;
        }
    }

    const char* m_p;
    const char* const m_end;
    std::optional<std::string_view> m_error;
};

} // namespace

std::optional<std::string_view> indexPayload(std::string_view text, PayloadIndex& out) {
    out = {};
    Scanner scanner(text);
    if (scanner.payload(out))
        return std::nullopt;
    // Drops members gathered before the failure, so a caller never sees half an index. The reason
    // returned views a string literal and so outlives the scanner.
    out = {};
    return scanner.error();
}

const PayloadMember* findMember(const std::vector<PayloadMember>& members, std::string_view name) {
    // Names are compared as written, escapes included. The result points into the vector and holds
    // only while that is unchanged.
    for (const PayloadMember& m : members)
        if (m.name == name)
            return &m;
    return nullptr;
}

} // namespace kitabora::detail
