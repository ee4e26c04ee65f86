#pragma once

namespace Tarvelink {

// How received bytes are cut into log lines. Block is the original rule: one
// received block starts a line, LineBytes bytes end one.
enum class LineBreakRule { Block, Newline, Gap };

} // namespace Tarvelink
