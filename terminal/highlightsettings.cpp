/*
 * Moves the highlight rules between the settings file and the log's drawing rules. Reading and
 * writing share the section name and the key builder, so both sides agree on the keys. Patterns
 * are kept as typed, and whether one can match is settled only when the drawing rules are made.
 */
#include "highlightsettings.h"

#include "platform/core/profile.h"

namespace Tarvelink {

namespace {

const QString Section = QStringLiteral("Highlight");
constexpr int ValueBufferSize = 1024;

// Indexes count from 0 and keys from 1: index 0 gives "Pattern1".
QString Key(const char *name, int index) {
    return QLatin1StringView(name) + QString::number(index + 1);
}

} // namespace

HighlightSet ReadHighlights(const QString &path) {
    const ProfileSectionReader r(Section, path);
    HighlightSet highlights;
    for (int i = 0; i < HighlightCount; ++i) {
        Highlight &h = highlights[size_t(i)];
        h.pattern = UnquoteValue(r.text(Key("Pattern", i), ValueBufferSize));
        bool ok = false;
        // A missing, non-decimal or too large colour, such as 16777216, leaves the rule its
        // default blue.
        const uint color = r.text(Key("Color", i), ValueBufferSize).toUInt(&ok);
        if (ok && color <= 0xFFFFFF)
            h.color = color;
    }
    return highlights;
}

ProfileSection HighlightSection(const HighlightSet &highlights) {
    ProfileSection section{Section, {}};
    for (int i = 0; i < HighlightCount; ++i) {
        const Highlight &h = highlights[size_t(i)];
        section.keys.emplace_back(Key("Pattern", i), QuoteValue(h.pattern));
        section.keys.emplace_back(Key("Color", i), QString::number(h.color));
    }
    return section;
}

std::vector<HighlightRule> HighlightRules(const HighlightSet &highlights) {
    std::vector<HighlightRule> rules;
    for (const Highlight &h : highlights) {
        LineMatcher matcher = LineMatcher::Pattern(h.pattern);
        if (matcher.canMatch())
            rules.push_back({std::move(matcher), ResolveColor(h.color)});
    }
    return rules;
}

} // namespace Tarvelink
