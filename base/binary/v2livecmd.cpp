#include "v2livecmd.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace Lzk {

namespace {

struct Pair
{
    V2LiveCmd::Level level;
    std::u16string_view tag;
};

// Level codes as devices know them; 48 is unassigned.
constexpr std::array<Pair, 55> s_pairs = {{
    {1, u"input"},
    {2, u"output"},
    {3, u"eq"},
    {4, u"gain"},
    {5, u"eqtype"},
    {6, u"frequency"},
    {7, u"quality"},
    {8, u"active"},
    {9, u"mute"},
    {10, u"delay"},
    {11, u"phase-inversion"},
    {12, u"post-fir-delay"},
    {13, u"filter"},
    {14, u"characteristic"},
    {15, u"order"},
    {16, u"matrix"},
    {17, u"name"},
    {18, u"automixer"},
    {19, u"phantom-power"},
    {20, u"highpass"},
    {21, u"attenuate"},
    {22, u"auto-range"},
    {23, u"sensitivity"},
    {24, u"sensitivity-min"},
    {25, u"sensitivity-max"},
    {26, u"auto-mute"},
    {27, u"open-mic-control"},
    {28, u"time-to-rise"},
    {29, u"time-to-fall"},
    {30, u"activity-threshold"},
    {31, u"mute-threshold"},
    {32, u"time-to-rise-solo"},
    {33, u"time-to-fall-solo"},
    {34, u"activity-threshold-solo"},
    {35, u"gain-inactive-mic"},
    {36, u"threshold-inc-per-mic"},
    {37, u"automixer-solo"},
    {38, u"compressor"},
    {39, u"threshold"},
    {40, u"attack"},
    {41, u"release"},
    {42, u"hold-time"},
    {43, u"ratio"},
    {44, u"auto-gain-flag"},
    {45, u"settings-lib-id"},
    {46, u"group-id"},
    {47, u"stereo-link"},
    {49, u"bypass-delay"},
    {50, u"bypass-eq"},
    {51, u"colour"},
    {52, u"inputtype"},
    {53, u"analog-gain"},
    {54, u"aes-gain"},
    {55, u"ultimo-gain"},
    {56, u"delay192"},
}};

constexpr auto byLevel()
{
    std::array<std::u16string_view, 256> table{};
    for (const Pair &p : s_pairs)
        table[p.level] = p.tag;
    return table;
}

constexpr std::array<std::u16string_view, 256> s_tagByLevel = byLevel();

constexpr auto byTag()
{
    std::array<Pair, 55> sorted = s_pairs;
    std::sort(sorted.begin(), sorted.end(), [](const Pair &a, const Pair &b) { return a.tag < b.tag; });
    return sorted;
}

constexpr std::array<Pair, 55> s_pairsByTag = byTag();

} // namespace

V2LiveCmd::Level V2LiveCmd::levelByTag(const QString &tag)
{
    const std::u16string_view key(reinterpret_cast<const char16_t *>(tag.utf16()), size_t(tag.size()));
    const auto it = std::lower_bound(s_pairsByTag.begin(),
                                     s_pairsByTag.end(),
                                     key,
                                     [](const Pair &p, std::u16string_view k) { return p.tag < k; });
    if (it == s_pairsByTag.end() || it->tag != key)
        return NoLevel;
    return it->level;
}

QString V2LiveCmd::tagByLevel(Level level)
{
    const std::u16string_view tag = s_tagByLevel[level];
    if (tag.empty())
        return {};
    return QString::fromUtf16(tag.data(), qsizetype(tag.size()));
}

} // namespace Lzk
