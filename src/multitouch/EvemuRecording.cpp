// SPDX-License-Identifier: GPL-3.0-or-later
#include "multitouch/EvemuRecording.h"

#include "core/Trim.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorrelwick::multitouch {
namespace {

// 64u << 20 is 64 MiB; load stops reading and refuses the file once its text grows past this.
constexpr std::size_t maxFileSize = 64u << 20;

/// Splits on blanks; false when a word is left over past `max`.
template <std::size_t N>
std::size_t words(std::string_view s, std::array<std::string_view, N>& out) {
    std::size_t n = 0;
    while (true) {
        s = trim(s);
        if (s.empty()) return n;
        const auto end = s.find_first_of(" \t");
        // Overflow is detected only when another word turns up after N are stored, so exactly N
        // words return N and N+1 or more return N+1; callers compare n against the array size to
        // reject long lines.
        if (n == N) return N + 1;
        out[n++] = s.substr(0, end);
        if (end == std::string_view::npos) return n;
        s.remove_prefix(end);
    }
}

template <class T>
bool number(std::string_view word, T& value, int base = 10) {
    // The whole word must be consumed, so "12x" fails; a value outside T's range also fails, as
    // "1ff" does for a uint8_t in base 16.
    if (word.empty()) return false;
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value, base);
    return ec == std::errc{} && ptr == end;
}

// Bit b sits in byte b/8 at position b%8, with the low bit first; BTN_TOUCH (330) is byte 41, bit
// 2. Bits past the bytes given read as unset.
bool testBit(const std::vector<std::uint8_t>& mask, unsigned bit) {
    return bit / 8 < mask.size() && (mask[bit / 8] >> (bit % 8)) & 1u;
}

} // namespace

std::variant<EvemuRecording, std::string> EvemuRecording::parse(std::string_view text) {
    EvemuRecording rec;
    TouchpadFacts& f = rec.facts;
    // One mask per event type, filled from B: lines in file order, so byte k holds bits 8k to
    // 8k+7; several B: lines for the same type append to it.
    std::array<std::vector<std::uint8_t>, EV_CNT> bits;
    std::vector<std::uint8_t> props;
    bool haveName = false;
    bool haveIds = false;
    std::size_t lineNo = 0;

    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        line = trim(line);
        // Blank and # lines still advance lineNo, so error messages name the file's own line
        // numbers.
        if (line.empty() || line.front() == '#') continue;
        auto bad = [&](std::string_view why) {
            return "line " + std::to_string(lineNo) + ": " + std::string(why) + ": \"" +
                   std::string(line.substr(0, 60)) + "\"";
        };
        if (line.size() < 2 || line[1] != ':') return bad("not a recording line");
        const char kind = line[0];
        std::string_view rest = line.substr(2);
        // Recorders add notes after the values ("E: ... 0000 # SYN_REPORT ..."); names keep theirs.
        if (kind != 'N') rest = rest.substr(0, rest.find('#'));
        // Nine words hold a B: line's type and eight bytes; a tenth word makes words() return 10,
        // which the per-kind checks reject.
        std::array<std::string_view, 9> w{};
        const std::size_t n = words(rest, w);

        switch (kind) {
        case 'N':
            f.name = std::string(trim(rest));
            haveName = true;
            break;
        case 'I':
            if (n != 4 || !number(w[0], f.bus, 16) || !number(w[1], f.vendor, 16) ||
                !number(w[2], f.product, 16) || !number(w[3], f.version, 16))
                return bad("bad device ids");
            haveIds = true;
            break;
        case 'P':
        case 'B': {
            const std::size_t first = kind == 'B' ? 1 : 0;
            unsigned type = 0;
            if (n > w.size() || n <= first || (kind == 'B' && (!number(w[0], type, 16) || type >= EV_CNT)))
                return bad("bad bitmask");
            auto& mask = kind == 'B' ? bits[type] : props;
            for (std::size_t i = first; i < n; ++i) {
                std::uint8_t byte = 0;
                if (!number(w[i], byte, 16)) return bad("bad bitmask");
                // Each mask keeps at most 1024 bytes; further bytes are still checked as hex but
                // dropped.
                if (mask.size() < 1024) mask.push_back(byte);
            }
            break;
        }
        case 'A': {
            unsigned code = 0;
            std::int32_t lo = 0, hi = 0, fuzz = 0, flat = 0;
            // A: carries code, min, max, fuzz and flat, with an optional resolution; fuzz and flat
            // are only validated.
            if (n < 5 || n > 6 || !number(w[0], code, 16) || code > ABS_MAX || !number(w[1], lo) ||
                !number(w[2], hi) || !number(w[3], fuzz) || !number(w[4], flat))
                return bad("bad axis");
            std::int32_t resolution = 0;
            if (n == 6 && !number(w[5], resolution)) return bad("bad axis");
            const AxisRange range{lo, hi};
            if (code == ABS_MT_PRESSURE) f.mtPressure = range;
            if (code == ABS_MT_TOUCH_MAJOR) {
                f.mtTouchMajor = range;
                f.mtTouchMajorResolution = resolution;
            }
            if (code == ABS_MT_POSITION_X) f.mtXResolution = resolution;
            if (code == ABS_MT_POSITION_Y) f.mtYResolution = resolution;
            if (code == ABS_X) f.xResolution = resolution;
            if (code == ABS_Y) f.yResolution = resolution;
            if (code == ABS_X) f.x = range;
            if (code == ABS_Y) f.y = range;
            if (code == ABS_MT_POSITION_X) f.mtX = range;
            if (code == ABS_MT_POSITION_Y) f.mtY = range;
            // Slots run from 0 to the axis maximum, so hi = 4 gives 5 slots, clamped to maxSlots;
            // a negative maximum gives none.
            if (code == ABS_MT_SLOT) f.slots = hi >= 0 ? std::min(hi, FrameAssembler::maxSlots - 1) + 1 : 0;
            break;
        }
        case 'E': {
            // E: <sec>.<usec> <type> <code> <value>
            std::uint32_t type = 0, code = 0;
            std::int32_t value = 0;
            if (n != 4 || !number(w[1], type, 16) || type > 0xffff || !number(w[2], code, 16) ||
                code > 0xffff || !number(w[3], value))
                return bad("bad event");
            // "12.000345" splits into sec 12 and usec 345, giving 12.000345 s; usec must stay
            // below a million.
            const auto dot = w[0].find('.');
            std::uint64_t sec = 0, usec = 0;
            if (dot == std::string_view::npos || !number(w[0].substr(0, dot), sec) ||
                !number(w[0].substr(dot + 1), usec) || usec >= 1000000 || sec > (1ull << 40))
                return bad("bad event time");
            rec.events.push_back({static_cast<double>(sec) + static_cast<double>(usec) * 1e-6,
                                  static_cast<std::uint16_t>(type), static_cast<std::uint16_t>(code), value});
            break;
        }
        case 'S':
            break; // udev properties some recorders add
        default:
            return bad("not a recording line");
        }
    }
    // The header is checked only after all lines are read, so N: and I: may appear anywhere in the
    // text.
    if (!haveName || !haveIds) return std::string("no device header (N: and I: lines)");

    // The type-0 mask lists the event types the device supports; an explicit EV_ABS mask also
    // counts as absolute axes.
    f.hasAbs = testBit(bits[0], EV_ABS) || !bits[EV_ABS].empty();
    f.toolFinger = testBit(bits[EV_KEY], BTN_TOOL_FINGER);
    f.toolPen = testBit(bits[EV_KEY], BTN_TOOL_PEN);
    f.touchButton = testBit(bits[EV_KEY], BTN_TOUCH);
    f.forceFeedback = testBit(bits[0], EV_FF);
    f.propDirect = testBit(props, INPUT_PROP_DIRECT);
    f.propSemiMultitouch = testBit(props, INPUT_PROP_SEMI_MT);
    if (f.slots > FrameAssembler::maxSlots) f.slots = FrameAssembler::maxSlots;
    return rec;
}

std::variant<EvemuRecording, std::string> EvemuRecording::load(const std::string& path) {
    // Opened without blocking and read to a bound: a pipe or a device named here would never end.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return "cannot open " + path;
    struct stat st {};
    std::string s;
    std::string refusal;
    // Anything but a regular file is refused before a single byte is read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refusal = path + " is not a regular file";
    } else {
        std::array<char, 65536> chunk;
        while (refusal.empty()) {
            const ssize_t n = read(fd, chunk.data(), chunk.size());
            // A read interrupted by a signal is retried rather than treated as failure.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) refusal = "cannot read " + path;
            // Zero bytes means end of file; an error has already set refusal, and both leave the
            // loop.
            if (n <= 0) break;
            s.append(chunk.data(), static_cast<std::size_t>(n));
            // Checked after appending, so up to one 64 KiB chunk past the limit is read before the
            // refusal stops the loop.
            if (s.size() > maxFileSize) refusal = path + " is too large for a recording";
        }
    }
    // The descriptor is closed on every path, before either a refusal or the parse result is
    // returned.
    close(fd);
    if (!refusal.empty()) return refusal;
    auto result = parse(s);
    if (auto* message = std::get_if<std::string>(&result)) *message = path + ": " + *message;
    return result;
}

} // namespace sorrelwick::multitouch
