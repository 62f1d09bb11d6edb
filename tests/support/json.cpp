/*
 * Parses a text into a tree of Json values by recursive descent. ParseJson makes one Parser;
 * Document calls Value, which picks a reader by the next character, and Array and Object call
 * Value again one level deeper. The readers share the position i_ and move it forward, and the
 * first failure travels up as false with its message in `error`. A lookup that finds nothing
 * returns one shared null value.
 */
#include "support/json.h"

#include <cstdlib>

#include "core/text_encoding.h"

namespace zimra::test {

namespace {

// Both index operators return this by reference. Its own containers are empty, so j["a"]["b"]
// still reads as null when "a" is missing.
const Json kNull;

class Parser {
public:
    // Only a view is kept, so the text must outlive the parser.
    explicit Parser(std::string_view t) : t_(t) {}

    // Accepts exactly one value with white space around it: for `1 2` the position stops at 2,
    // short of the size 3, and the result is "trailing text at 2".
    bool Document(Json& out) {
        Space();
        if (!Value(out, 0)) return false;
        Space();
        return Fail(i_ == t_.size() ? "" : "trailing text");
    }
    std::string error;

private:
    // Bounds the recursion to protect the stack. The outermost value has depth 0, so 65 nested
    // arrays are read and a 66th fails.
    static constexpr int kMaxDepth = 64;

    // An empty `why` means success and leaves `error` alone. Otherwise the byte offset is added
    // and false returned, so that callers can fail in one statement.
    bool Fail(const char* why) {
        if (*why) error = std::string(why) + " at " + std::to_string(i_);
        return !*why;
    }
    void Space() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
    }
    bool Literal(std::string_view word) {
        // substr stops at the end of the text, so a cut `tru` compares unequal.
        if (t_.substr(i_, word.size()) != word) return Fail("bad literal");
        i_ += word.size();
        return true;
    }
    bool Value(Json& out, int depth) {
        if (depth > kMaxDepth) return Fail("too deep");
        if (i_ >= t_.size()) return Fail("unexpected end");
        char c = t_[i_];
        if (c == '{') return Object(out, depth);
        if (c == '[') return Array(out, depth);
        if (c == '"') {
            out.kind = Json::Kind::String;
            return String(out.string);
        }
        if (c == 't') {
            out.kind = Json::Kind::Bool;
            out.boolean = true;
            return Literal("true");
        }
        if (c == 'f') {
            out.kind = Json::Kind::Bool;
            // `boolean` keeps its default, which relies on `out` being a new Json, as ParseJson,
            // Array and Object pass.
            return Literal("false");
        }
        if (c == 'n') return Literal("null");
        return Number(out);
    }
    bool Number(Json& out) {
        size_t start = i_;
        if (i_ < t_.size() && t_[i_] == '-') ++i_;
        size_t digits = i_;
        while (i_ < t_.size() && (isdigit(static_cast<unsigned char>(t_[i_])) || t_[i_] == '.' || t_[i_] == 'e' ||
                                  t_[i_] == 'E' || t_[i_] == '+' || t_[i_] == '-'))
            ++i_;
        // `digits` stands after the optional sign, so a lone `-` or a stray `x` ends here.
        if (i_ == digits) return Fail("bad value");
        out.kind = Json::Kind::Number;
        // strtod needs a terminated string, which a view does not promise, hence the copy.
        out.number = std::strtod(std::string(t_.substr(start, i_ - start)).c_str(), nullptr);
        return true;
    }
    // Expects i_ on the opening quote and leaves it after the closing one. Object reads its keys
    // through this too.
    bool String(std::string& out) {
        ++i_;
        while (i_ < t_.size() && t_[i_] != '"') {
            unsigned char c = static_cast<unsigned char>(t_[i_]);
            if (c < 0x20) return Fail("control character in string");
            if (c == '\\') {
                if (++i_ >= t_.size()) return Fail("cut escape");
                char e = t_[i_++];
                switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    if (i_ + 4 > t_.size()) return Fail("cut \\u");
                    unsigned cp =
                        static_cast<unsigned>(std::strtoul(std::string(t_.substr(i_, 4)).c_str(), nullptr, 16));
                    i_ += 4;
                    if (cp < 0x80) out += static_cast<char>(cp);
                    else if (cp < 0x800) {
                        out += static_cast<char>(0xC0 | cp >> 6);
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | cp >> 12);
                        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                        out += static_cast<char>(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                default: return Fail("bad escape");
                }
            } else {
                out += static_cast<char>(c);
                ++i_;
            }
        }
        if (i_ >= t_.size()) return Fail("unterminated string");
        ++i_;
        // Checks the decoded text, so bytes made from escapes are covered as well as raw ones.
        return IsValidUtf8(out) || Fail("invalid UTF-8");
    }
    bool Array(Json& out, int depth) {
        out.kind = Json::Kind::Array;
        ++i_;
        Space();
        // Only an empty array may close here. After a comma the loop demands a value, so `[1,]`
        // fails with "bad value".
        if (i_ < t_.size() && t_[i_] == ']') {
            ++i_;
            return true;
        }
        for (;;) {
            Json v;
            Space();
            if (!Value(v, depth + 1)) return false;
            out.array.push_back(std::move(v));
            Space();
            if (i_ < t_.size() && t_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < t_.size() && t_[i_] == ']') {
                ++i_;
                return true;
            }
            return Fail("expected , or ]");
        }
    }
    bool Object(Json& out, int depth) {
        out.kind = Json::Kind::Object;
        ++i_;
        Space();
        if (i_ < t_.size() && t_[i_] == '}') {
            ++i_;
            return true;
        }
        for (;;) {
            Space();
            // This also refuses a comma before the closing brace, as in `{"a":1,}`.
            if (i_ >= t_.size() || t_[i_] != '"') return Fail("expected key");
            std::string key;
            if (!String(key)) return false;
            Space();
            if (i_ >= t_.size() || t_[i_] != ':') return Fail("expected :");
            ++i_;
            Space();
            Json v;
            if (!Value(v, depth + 1)) return false;
            // emplace would silently keep the first value, so a repeated key must be caught before
            // it.
            if (out.object.count(key)) return Fail("duplicate key");
            out.object.emplace(std::move(key), std::move(v));
            Space();
            if (i_ < t_.size() && t_[i_] == ',') {
                ++i_;
                continue;
            }
            if (i_ < t_.size() && t_[i_] == '}') {
                ++i_;
                return true;
            }
            return Fail("expected , or }");
        }
    }

    std::string_view t_;
    size_t i_ = 0;
};

}  // namespace

const Json& Json::operator[](std::string_view key) const {
    // `object` is empty for the other kinds, so no check of `kind` is needed.
    auto it = object.find(std::string(key));
    return it == object.end() ? kNull : it->second;
}

const Json& Json::operator[](size_t index) const { return index < array.size() ? array[index] : kNull; }

// A failure drops the partly built tree; on success `error` is left untouched.
std::optional<Json> ParseJson(std::string_view text, std::string* error) {
    Parser p(text);
    Json out;
    if (!p.Document(out)) {
        if (error) *error = p.error;
        return std::nullopt;
    }
    return out;
}

}  // namespace zimra::test
