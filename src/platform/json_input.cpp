#include "platform/json_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "platform/text_escape.h"

namespace fl {
namespace {

using json = nlohmann::json;

// A character iterator whose position the reader can see while the library parses through it,
// so that the reader's own refusals (depth, duplicate keys, huge integers) name a byte too. Every
// copy shares one position: the library reads a single pass.
class TrackedChars {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackedChars(const char** shared, const char* end) : shared_(shared), end_(end) {}
    reference operator*() const { return *Pos(); }
    TrackedChars& operator++() {
        ++*shared_;
        return *this;
    }
    TrackedChars operator++(int) {
        TrackedChars old = *this;
        ++*this;
        return old;
    }
    bool operator==(const TrackedChars& o) const { return Pos() == o.Pos(); }
    bool operator!=(const TrackedChars& o) const { return Pos() != o.Pos(); }

private:
    const char* Pos() const { return shared_ ? *shared_ : end_; }
    const char** shared_;
    const char* end_;
};

// Builds the value as the library's own reader would, refusing on the way what the game's
// readers must never see.
class Builder {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    Builder(json& root, const JsonLimits& limits, const char* const* cursor, const char* begin)
        : root_(root), limits_(limits), cursor_(cursor), begin_(begin) {}

    bool null() { return Value(nullptr); }
    bool boolean(bool v) { return Value(v); }
    bool number_integer(number_integer_t v) { return Value(v); }
    bool number_unsigned(number_unsigned_t v) {
        if (v <= static_cast<number_unsigned_t>(std::numeric_limits<int64_t>::max())) return Value(v);
        if (limits_.hugeIntegers == HugeIntegers::ClampToInt32Max)
            return Value(static_cast<number_integer_t>(std::numeric_limits<int32_t>::max()));
        // The library has read one character past the number by now; name its last digit, as
        // the library's own errors do.
        return Refuse(fmt::format("integer {} is out of range at byte {}{}", v, Byte() - 1, Where()));
    }
    bool number_float(number_float_t v, const string_t&) { return Value(v); }
    bool string(string_t& v) { return Value(std::move(v)); }
    bool binary(binary_t&) { return Refuse("binary data"); }

    bool start_object(std::size_t) { return Open(json::object()); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(string_t& k) {
        Frame& f = frames_.back();
        // One look-up that both finds a repeat and makes the member's place.
        auto [it, made] = f.value->get_ref<json::object_t&>().try_emplace(std::move(k));
        if (!made)
            return Refuse(fmt::format("key {} appears twice at byte {}{}", QuoteText(it->first), Byte(),
                                      Where(frames_.size() - 1)));
        f.key = &it->first;
        f.slot = &it->second;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const json::exception& e) {
        if (e.id == 406) {  // the library's "number overflow"
            error_ = fmt::format("number out of range at byte {}", position);
        } else {
            std::string what = e.what();
            // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..."
            if (auto p = what.find("] "); p != std::string::npos) what.erase(0, p + 2);
            if (what.rfind("parse error at ", 0) == 0) what.erase(0, 15);
            error_ = fmt::format("not valid JSON (does not parse at byte {}: {})", position, EscapeText(what, 160));
        }
        return false;
    }

    const std::string& error() const { return error_; }

private:
    struct Frame {
        json* value;
        const std::string* key = nullptr;  // objects: the key of the member being read (in the map)
        json* slot = nullptr;  // objects: where that member goes
        std::size_t next = 0;  // arrays: index of the next element
    };

    // Where the next value goes; counts array elements so paths can name them.
    json* Place() {
        if (frames_.empty()) return &root_;
        Frame& f = frames_.back();
        if (f.value->is_array()) {
            ++f.next;
            f.value->push_back(nullptr);
            return &f.value->back();
        }
        return f.slot;
    }

    template <class V>
    bool Value(V&& v) {
        *Place() = std::forward<V>(v);
        return true;
    }

    bool Open(json&& empty) {
        json* slot = Place();
        if (static_cast<int>(frames_.size()) >= limits_.maxDepth)
            return Refuse(fmt::format("nested more than {} deep at byte {}{}", limits_.maxDepth, Byte(), Where()));
        *slot = std::move(empty);
        frames_.push_back(Frame{slot, nullptr, nullptr, 0});
        return true;
    }

    bool Close() {
        frames_.pop_back();
        return true;
    }

    bool Refuse(std::string why) {
        error_ = std::move(why);
        return false;
    }

    std::size_t Byte() const { return static_cast<std::size_t>(*cursor_ - begin_); }

    // " (in saved.Coins[0])": the members and elements open down to `depth` frames, cut short.
    std::string Where(std::size_t depth = std::numeric_limits<std::size_t>::max()) const {
        std::string path;
        for (std::size_t i = 0; i < frames_.size() && i < depth && path.size() <= kQuotedNameChars; ++i) {
            const Frame& f = frames_[i];
            if (f.value->is_array()) {
                path += fmt::format("[{}]", f.next == 0 ? 0 : f.next - 1);
            } else {
                if (!path.empty()) path += '.';
                if (f.key) path += *f.key;
            }
        }
        if (path.empty()) return " (at the top level)";
        return " (in " + EscapeText(path) + ")";
    }

    json& root_;
    const JsonLimits& limits_;
    const char* const* cursor_;
    const char* begin_;
    std::vector<Frame> frames_;
    std::string error_;
};

}  // namespace

bool ReadInputFile(const std::string& path, std::string& text, InputFileError& error, std::size_t maxBytes) {
    auto fail = [&](InputFileError::Kind kind, const std::string& why) {
        error.kind = kind;
        error.message = path + ": " + why;
        return false;
    };
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused just below.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(InputFileError::Kind::CannotOpen, std::string("cannot be read (") + std::strerror(errno) + ")");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return fail(InputFileError::Kind::ReadFailed, std::string("cannot be read (") + std::strerror(errno) + ")");
    if (!S_ISREG(st.st_mode)) return fail(InputFileError::Kind::NotRegular, "is not a regular file");
    const auto tooLarge = [&] {
        return fail(InputFileError::Kind::TooLarge,
                    fmt::format("is larger than {} MiB, the most an input file may hold", maxBytes >> 20));
    };
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return tooLarge();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string out;
    out.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    // The file may grow while it is read: one byte past the cap is enough to refuse it.
    for (;;) {
        if (have == out.size()) {
            if (out.size() > maxBytes) return tooLarge();
            out.resize(std::min(out.size() * 2, maxBytes + 1));
        }
        ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(InputFileError::Kind::ReadFailed, std::string("cannot be read (") + std::strerror(errno) + ")");
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have > maxBytes) return tooLarge();
    out.resize(have);
    text = std::move(out);
    return true;
}

bool ParseJson(std::string_view text, std::string_view name, json& out, std::string& error, const JsonLimits& limits) {
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    json value;
    Builder builder(value, limits, &cursor, text.data());
    bool ok = false;
    try {
        ok = json::sax_parse(TrackedChars(&cursor, end), TrackedChars(nullptr, end), &builder);
    } catch (const json::exception& e) {
        error = fmt::format("{}: {}", name, JsonLibraryError(e));
        return false;
    }
    if (!ok) {
        error = fmt::format("{}: {}", name, builder.error().empty() ? "not valid JSON" : builder.error());
        return false;
    }
    out = std::move(value);
    return true;
}

bool ReadJsonFile(const std::string& path, json& out, std::string& error, const JsonLimits& limits) {
    std::string text;
    InputFileError fileError;
    if (!ReadInputFile(path, text, fileError, limits.maxBytes)) {
        error = fileError.message;
        return false;
    }
    return ParseJson(text, path, out, error, limits);
}

std::string JsonLibraryError(const std::exception& e) {
    std::string what = e.what();
    if (what.rfind("[json.exception.", 0) == 0)
        if (auto p = what.find("] "); p != std::string::npos) what.erase(0, p + 2);
    return EscapeText(what, 160);
}

std::string DescribeJson(const json& v) {
    switch (v.type()) {
        case json::value_t::object: return "an object";
        case json::value_t::array: return "an array";
        case json::value_t::string: return QuoteText(v.get_ref<const std::string&>());
        default:
            // Numbers, booleans and null are short, and the library writes them without throwing.
            return v.dump();
    }
}

std::optional<int64_t> JsonInt64(const json& v) {
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) return v.get<int64_t>();
    return std::nullopt;
}

std::optional<int32_t> JsonInt32(const json& v) {
    std::optional<int64_t> i = JsonInt64(v);
    if (!i || *i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(*i);
}

std::optional<float> JsonFloat(const json& v) {
    if (!v.is_number()) return std::nullopt;
    // Checked on the double: narrowing one past the float range is undefined, not infinity.
    double d = v.get<double>();
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return std::nullopt;
    return static_cast<float>(d);
}

}  // namespace fl
