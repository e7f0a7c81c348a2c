#pragma once

namespace halvorn::transcript_layout {

// Where a conversation keeps its transcript: <data directory>/<conversation>/<logs>/<file>. The
// scanner reads it there; the watch follows the same folders.
inline constexpr const char* systemFolder = ".system_generated";
inline constexpr const char* logsFolder = "logs";
inline constexpr const char* fileName = "transcript.jsonl";
// The transcript's path relative to its conversation's folder, with the leading separator.
inline constexpr const char* inConversation = "/.system_generated/logs/transcript.jsonl";

}  // namespace halvorn::transcript_layout
