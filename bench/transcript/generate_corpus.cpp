// Writes a corpus of synthetic Morvanta transcripts for benchmarks and whole-program timing:
// <out>/<conversation>/.system_generated/logs/transcript.jsonl
//
// Most lines are large tool outputs (2 to 50 KB of escaped file contents) that carry no marker;
// the rest are model steps with realistic token counts (some first logged in progress, some
// without an index) and user inputs with a request and, now and then, a model switch. Times are
// spread over the last 30 days before now; each file's modification time is its last line's.
//
// usage: generate_corpus --out DIR [--conversations N] [--total-mib M] [--marker-share F] [--seed S]

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace {

// Command-line settings filled in by parse; each field keeps its default when its flag is absent,
// except out, which must be given.
struct Options {
    std::filesystem::path out;
    int conversations = 2000;
    double totalMiB = 1024;
    double markerShare = 0.5;  // share of lines that carry a marker
    uint64_t seed = 1;
};

// Names drawn at random for both ends of a model-switch line in userInput; the two draws are
// independent, so a switch may name the same model twice.
const char* const kModels[] = {"Gemini 3 Pro (High)", "Gemini 3 Pro (Low)", "Claude Sonnet 4.5 (Thinking)",
                               "Claude Opus 4.1",     "Gemini 3 Flash",     "GPT-OSS 120B (Medium)"};

// One request is picked per user input and wrapped in USER_REQUEST tags; the non-ASCII and emoji
// bytes pass through appendEscaped unchanged.
const char* const kRequests[] = {
    "Fix the failing test in the parser module and explain the cause",
    "把这个函数改成异步的，并补上单元测试",
    "Why does the build fail on CI but not locally?",
    "Refactor the settings dialog so it stores values atomically",
    "请帮我检查内存泄漏 🙏",
    "Add pagination to the conversations endpoint",
};

// Source text that looks like the files a coding agent reads: code with quotes, backslashes,
// tabs, line breaks and some non-ASCII text.
std::string makeSourcePool(std::mt19937_64& random) {
    // Each fragment ends in a line break; their quotes, backslashes and tabs stay raw here and are
    // escaped only when a slice is written out.
    const char* const fragments[] = {
        "    if (value == nullptr) {\n        return \"empty\";\n    }\n",
        "for (size_t i = 0; i < items.size(); ++i) total += items[i].weight;\n",
        "// 计算剩余额度，保留两位小数\n",
        "\tconst auto path = std::string(\"C:\\\\Users\\\\dev\\\\project\");\n",
        "def handler(event):\n    return {\"statusCode\": 200, \"body\": json.dumps(event)}\n",
        "SELECT id, title FROM conversations WHERE updated_at > ? ORDER BY updated_at DESC;\n",
        "<div class=\"row\"><span>{{ item.name }}</span></div>\n",
        "error[E0382]: borrow of moved value: `config` at src/main.rs:42:17\n",
    };
    std::string pool;
    while (pool.size() < (4u << 20)) pool += fragments[random() % std::size(fragments)];
    return pool;
}

// Escapes only quote, backslash, line feed and tab; every other byte, including each byte of a
// multibyte UTF-8 character, is copied as is.
void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
}

std::string isoTime(double unixSeconds) {
    const auto whole = static_cast<time_t>(unixSeconds);
    // Milliseconds are truncated, not rounded: a fractional part of .4567 gives 456, written as
    // ".456" before the Z.
    const int millis = static_cast<int>((unixSeconds - static_cast<double>(whole)) * 1000);
    tm parts{};
    gmtime_r(&whole, &parts);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    return text;
}

// Appends one conversation's JSONL lines to a caller's string, sharing the generator and pool by
// reference, so both must outlive it; its clock and step index carry across calls, so lines come
// out in rising time and index order.
class ConversationWriter {
public:
    ConversationWriter(std::mt19937_64& random, const std::string& pool, double start)
        : random_(random), pool_(pool), time_(start) {}

    void toolOutput(std::string& out) {
        // Cut at a UTF-8 character start so the line stays valid.
        const size_t length = 2000 + random_() % 48000;
        // The start is drawn below pool size minus length, then moved back over continuation bytes
        // (top bits 10); the end is moved forward the same way, so a slice can run a few bytes
        // past length.
        size_t from = random_() % (pool_.size() - length);
        while (from > 0 && (static_cast<unsigned char>(pool_[from]) & 0xC0) == 0x80) --from;
        size_t to = from + length;
        while (to < pool_.size() && (static_cast<unsigned char>(pool_[to]) & 0xC0) == 0x80) ++to;
        out += R"({"type":"TOOL_RESULT","step_index":)" + std::to_string(index_++) +
               R"(,"status":"DONE","created_at":")" + isoTime(advance()) + R"(","tool":"view_file","output":")";
        appendEscaped(out, std::string_view(pool_).substr(from, to - from));
        out += "\"}\n";
    }

    void modelStep(std::string& out) {
        // Input is 200 to 12,199 tokens; cached is zero one time in three, otherwise 5,000 to
        // 184,999; output is 40 to 4,039.
        const int64_t input = 200 + static_cast<int64_t>(random_() % 12000);
        const int64_t cached =
            static_cast<int64_t>(random_() % 3) == 0 ? 0 : 5000 + static_cast<int64_t>(random_() % 180000);
        const int64_t output = 40 + static_cast<int64_t>(random_() % 4000);
        // A step without an index leaves index_ unchanged and never gets the in-progress line,
        // since that line repeats the index.
        const bool synthetic = random_() % 20 == 0;  // the client sometimes omits the index
        const std::string index = synthetic ? "" : R"("step_index":)" + std::to_string(index_++) + ",";
        // One indexed step in five first logs a RUNNING line at the current time (the clock is not
        // advanced) with zero output; the DONE line after it repeats the index at a later time.
        if (!synthetic && random_() % 5 == 0) {
            out += "{" + index + R"("type":"PLANNER_RESPONSE","status":"RUNNING","created_at":")" + isoTime(time_) +
                   R"(","input_tokens":)" + std::to_string(input) +
                   R"(,"output_tokens":0})"
                   "\n";
        }
        out += "{" + index + R"("type":"PLANNER_RESPONSE","status":"DONE","created_at":")" + isoTime(advance()) +
               R"(","input_tokens":)" + std::to_string(input) + R"(,"cache_read_tokens":)" + std::to_string(cached) +
               R"(,"output_tokens":)" + std::to_string(output) +
               R"(,"response":"I'll look at the parser first, then run the tests to confirm the fix."})"
               "\n";
    }

    void userInput(std::string& out) {
        std::string content;
        // One user input in four carries a settings change before the request; its line break
        // becomes \n once escaped into the JSON string.
        if (random_() % 4 == 0) {
            const char* from = kModels[random_() % std::size(kModels)];
            const char* to = kModels[random_() % std::size(kModels)];
            content += std::string("<USER_SETTINGS_CHANGE>Model Selection from ") + from + " to " + to +
                       ".</USER_SETTINGS_CHANGE>\n";
        }
        content += std::string("<USER_REQUEST>") + kRequests[random_() % std::size(kRequests)] + "</USER_REQUEST>";
        out += R"({"type":"USER_INPUT","step_index":)" + std::to_string(index_++) + R"(,"created_at":")" +
               isoTime(advance()) + R"(","content":")";
        appendEscaped(out, content);
        out += "\"}\n";
    }

    // The time of the last line written, which main uses for the file's modification time.
    double time() const { return time_; }

private:
    // Moves the clock forward by 2 to just under 122 seconds and returns the new value, so each
    // line that calls it gets a strictly later time.
    double advance() { return time_ += 2 + static_cast<double>(random_() % 120000) / 1000; }

    std::mt19937_64& random_;
    const std::string& pool_;
    double time_;
    // Next step index, from 0; bumped by every tool and user line and by every indexed model step.
    int64_t index_ = 0;
};

// Reads flag and value pairs; an unknown flag fails. atoi and atof give 0 for text that is not a
// number, which the range checks then reject for the conversation count and size.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--out")
            options.out = value;
        else if (name == "--conversations")
            options.conversations = std::atoi(value);
        else if (name == "--total-mib")
            options.totalMiB = std::atof(value);
        else if (name == "--marker-share")
            options.markerShare = std::atof(value);
        else if (name == "--seed")
            options.seed = std::strtoull(value, nullptr, 10);
        else
            return false;
    }
    return !options.out.empty() && options.conversations > 0 && options.totalMiB > 0 && options.markerShare >= 0 &&
           options.markerShare <= 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // With the program name first, complete flag and value pairs give an odd count; an even count
    // means a flag without its value.
    if (argc % 2 == 0 || !parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s --out DIR [--conversations N] [--total-mib M] [--marker-share F] [--seed S]\n",
                     argv[0]);
        return 2;
    }
    std::mt19937_64 random(options.seed);
    // The pool comes from the same generator first, so one seed repeats every file's content and
    // id; only the times follow the clock.
    const std::string pool = makeSourcePool(random);
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Mean bytes per conversation: the defaults give 1024 × 1,048,576 / 2000 ≈ 536,871.
    const double perConversation = options.totalMiB * 1048576.0 / options.conversations;
    uint64_t totalBytes = 0, totalLines = 0;

    std::string text;
    for (int c = 0; c < options.conversations; ++c) {
        char id[40];
        // The masks keep each random group to the width it is printed at, giving an 8-4-4-4-12 hex
        // id.
        std::snprintf(id, sizeof id, "%08" PRIx64 "-%04" PRIx64 "-%04" PRIx64 "-%012" PRIx64, random() & 0xffffffff,
                      random() & 0xffff, random() & 0xffff, random() & 0xffffffffffff);
        const std::filesystem::path logs = options.out / id / ".system_generated" / "logs";
        std::filesystem::create_directories(logs);

        // Sizes vary from half to one and a half times the mean.
        const auto target = static_cast<size_t>(perConversation * (0.5 + static_cast<double>(random() % 1000) / 1000));
        // The start falls within the first 29 of the 30 days, leaving at least a day for the clock
        // to advance before now.
        ConversationWriter writer(random, pool, now - 30 * 86400 + static_cast<double>(random() % (29 * 86400)));
        text.clear();
        // Every conversation opens with a user input; totalLines counts loop calls only, so this
        // line and the RUNNING lines are not in it.
        writer.userInput(text);
        // The last line can overshoot the target, by up to about 50 KB of tool output before
        // escaping.
        while (text.size() < target) {
            // A draw in [0, 1) in steps of 1/10000: a share of 0.5 makes about half the lines
            // marker lines, of which one in eight is a user input.
            if (static_cast<double>(random() % 10000) / 10000 < options.markerShare) {
                random() % 8 == 0 ? writer.userInput(text) : writer.modelStep(text);
            } else {
                writer.toolOutput(text);
            }
            ++totalLines;
        }
        const std::filesystem::path file = logs / "transcript.jsonl";
        FILE* out = std::fopen(file.c_str(), "wb");
        // Failing to open, write the whole text or close stops the run with status 1;
        // conversations already written stay on disk.
        if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
        // The clock can run past now, so it is clamped; both access and modification times get the
        // whole seconds of the last line.
        const double last = std::min(writer.time(), now);
        const timespec times[2] = {{static_cast<time_t>(last), 0}, {static_cast<time_t>(last), 0}};
        utimensat(AT_FDCWD, file.c_str(), times, 0);
        totalBytes += text.size();
    }
    std::printf("wrote %d conversations, %.1f MiB, %" PRIu64 " lines into %s\n", options.conversations,
                static_cast<double>(totalBytes) / 1048576.0, totalLines, options.out.c_str());
    return 0;
}
