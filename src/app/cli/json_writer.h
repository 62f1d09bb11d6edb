// A small streaming JSON writer. Every string goes out as valid UTF-8: bytes
// that are not UTF-8 are read as Windows-1252, as the report shows them. The
// text is gathered and goes to the stream in one write for each whole
// top-level value and each whole element of a top-level array.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zimra {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // The key of the next value inside an object.
    void Key(std::string_view key);
    void String(std::string_view text);
    void Int(long long value);
    void Bool(bool value);

    static std::string Quote(std::string_view text);
    // Writes what is gathered.
    void Flush();

private:
    void Open(char c);
    void Close(char c);
    void BeforeValue();

    std::ostream& out_;
    std::string buffer_;
    std::vector<bool> first_;  // per open container: no element written yet
    bool afterKey_ = false;
};

}  // namespace zimra
