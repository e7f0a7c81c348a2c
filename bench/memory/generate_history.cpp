// Writes the transcripts of a long-lived user for the memory benchmark: many steps older than a
// week and a few recent ones, all stamped relative to a given instant so that a run pinned to it
// gives the same report every time.
// <out>/<conversation>/.system_generated/logs/transcript.jsonl
//
// Three quarters of the conversations are old and written in the leanest form the client uses
// (token counts only, mostly without an index or a time, so their steps take the file's
// modification time, set weeks back). The others run from months ago to now: old steps with
// times in line order, then the recent ones over the last seven days, denser in the last five
// hours, with a replayed old step after recent ones now and then (out of order) and a repeated
// index (a duplicate).
//
// usage: generate_history --out DIR --now UNIX_SECONDS [--old-steps N] [--recent-steps N]
//                         [--conversations N] [--seed S]

#include <fcntl.h>
#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace {

struct Options {
    std::filesystem::path out;
    double now = 0;
    int64_t oldSteps = 10'000'000;
    int64_t recentSteps = 100'000;
    int conversations = 200;
    uint64_t seed = 1;
};

constexpr double kDay = 86400;

void appendTime(std::string& out, double unixSeconds) {
    const auto whole = static_cast<time_t>(unixSeconds);
    const int millis = static_cast<int>((unixSeconds - static_cast<double>(whole)) * 1000);
    tm parts{};
    gmtime_r(&whole, &parts);
    char text[40];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    out.append(text, static_cast<size_t>(n));
}

void appendInt(std::string& out, int64_t value) {
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%" PRId64, value);
    out.append(text, static_cast<size_t>(n));
}

class Writer {
public:
    explicit Writer(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "wb")) {
        if (!file_) {
            std::perror(path.c_str());
            std::exit(1);
        }
        buffer_.reserve(kFlushBytes + 4096);
    }
    ~Writer() {
        flush();
        std::fclose(file_);
    }
    std::string& text() { return buffer_; }
    void lineDone() {
        ++lines_;
        if (buffer_.size() >= kFlushBytes) flush();
    }
    uint64_t bytes() const { return written_ + buffer_.size(); }
    uint64_t lines() const { return lines_; }

private:
    static constexpr size_t kFlushBytes = size_t{4} << 20;
    void flush() {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
            std::perror("write");
            std::exit(1);
        }
        written_ += buffer_.size();
        buffer_.clear();
    }

    std::FILE* file_;
    std::string buffer_;
    uint64_t lines_ = 0;
    uint64_t written_ = 0;
};

// The lean form: counts only; one step in ten has an index, one in twenty a time.
void leanStep(Writer& w, std::mt19937_64& random, int64_t& index, double time) {
    std::string& out = w.text();
    out += '{';
    if (random() % 10 == 0) {
        out += "\"step_index\":";
        appendInt(out, index++);
        out += ',';
    }
    if (random() % 20 == 0) {
        out += "\"created_at\":\"";
        appendTime(out, time);
        out += "\",";
    }
    if (random() % 2 == 0) {
        out += "\"input_tokens\":";
        appendInt(out, 1 + static_cast<int64_t>(random() % 9000));
        out += ',';
    }
    out += "\"output_tokens\":";
    appendInt(out, static_cast<int64_t>(random() % 3000));
    out += "}\n";
    w.lineDone();
}

void timedStep(Writer& w, std::mt19937_64& random, int64_t index, double time) {
    std::string& out = w.text();
    out += "{\"step_index\":";
    appendInt(out, index);
    out += ",\"status\":\"DONE\",\"created_at\":\"";
    appendTime(out, time);
    out += "\",\"input_tokens\":";
    appendInt(out, 100 + static_cast<int64_t>(random() % 12000));
    out += ",\"cache_read_tokens\":";
    appendInt(out, static_cast<int64_t>(random() % 150000));
    out += ",\"output_tokens\":";
    appendInt(out, 20 + static_cast<int64_t>(random() % 4000));
    out += "}\n";
    w.lineDone();
}

void userInput(Writer& w, int conversation, bool switchModel) {
    std::string& out = w.text();
    out += R"({"type":"USER_INPUT","content":")";
    if (switchModel) {
        out +=
            R"(<USER_SETTINGS_CHANGE>Model Selection from Gemini 3 Pro (High) to Claude Sonnet 4.5 (Thinking).</USER_SETTINGS_CHANGE>\n)";
    }
    out += "<USER_REQUEST>Keep working on task ";
    appendInt(out, conversation);
    out += "</USER_REQUEST>\"}\n";
    w.lineDone();
}

void setModified(const std::filesystem::path& path, double unixSeconds) {
    const auto whole = static_cast<time_t>(unixSeconds);
    const timespec times[2] = {{whole, 0}, {whole, 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) std::perror(path.c_str());
}

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--out")
            options.out = value;
        else if (name == "--now")
            options.now = std::atof(value);
        else if (name == "--old-steps")
            options.oldSteps = std::atoll(value);
        else if (name == "--recent-steps")
            options.recentSteps = std::atoll(value);
        else if (name == "--conversations")
            options.conversations = std::atoi(value);
        else if (name == "--seed")
            options.seed = std::strtoull(value, nullptr, 10);
        else
            return false;
    }
    return !options.out.empty() && options.now > 0 && options.oldSteps >= 0 && options.recentSteps >= 0 &&
           options.conversations >= 4;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (argc % 2 == 0 || !parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s --out DIR --now UNIX_SECONDS [--old-steps N] [--recent-steps N] "
                     "[--conversations N] [--seed S]\n",
                     argv[0]);
        return 2;
    }
    std::mt19937_64 random(o.seed);
    const int lean = o.conversations * 3 / 4;
    const int running = o.conversations - lean;
    const int64_t leanSteps = o.oldSteps / 2;
    const int64_t runningOldSteps = o.oldSteps - leanSteps;
    uint64_t bytes = 0;
    uint64_t lines = 0;

    for (int c = 0; c < o.conversations; ++c) {
        char id[40];
        std::snprintf(id, sizeof id, "%08" PRIx64 "-%04" PRIx64 "-history-%04d", random() & 0xffffffff,
                      random() & 0xffff, c);
        const std::filesystem::path logs = o.out / id / ".system_generated" / "logs";
        std::filesystem::create_directories(logs);
        const std::filesystem::path path = logs / "transcript.jsonl";
        double modified = 0;
        {
            Writer w(path);
            if (c < lean) {
                // Months back, over a few weeks; done at least nine days ago.
                const double end = o.now - (9 + static_cast<double>(random() % 100)) * kDay;
                const double start = end - (1 + static_cast<double>(random() % 30)) * kDay;
                const int64_t steps = leanSteps / lean + (c < leanSteps % lean ? 1 : 0);
                int64_t index = 0;
                if (c % 3 == 0) userInput(w, c, c % 2 == 0);
                for (int64_t s = 0; s < steps; ++s) {
                    leanStep(w, random, index,
                             start + (end - start) * static_cast<double>(s) / static_cast<double>(steps));
                }
                modified = end;
            } else {
                const int r = c - lean;
                const int64_t oldSteps = runningOldSteps / running + (r < runningOldSteps % running ? 1 : 0);
                const int64_t recentSteps = o.recentSteps / running + (r < o.recentSteps % running ? 1 : 0);
                const double oldStart = o.now - 120 * kDay;
                const double oldEnd = o.now - 8.5 * kDay;
                int64_t index = 0;
                userInput(w, c, r % 2 == 0);
                for (int64_t s = 0; s < oldSteps; ++s) {
                    timedStep(w, random, index++,
                              oldStart + (oldEnd - oldStart) * static_cast<double>(s) / static_cast<double>(oldSteps));
                }
                // Recent: three quarters over the week before the window, the rest in the window
                // (the last few seconds ahead of now, as a client clock a little fast would give).
                const int64_t beforeWindow = recentSteps * 3 / 4;
                for (int64_t s = 0; s < recentSteps; ++s) {
                    double t = 0;
                    if (s < beforeWindow) {
                        t = o.now - 7 * kDay +
                            (7 * kDay - 18000) * static_cast<double>(s) / static_cast<double>(beforeWindow);
                    } else {
                        const double k =
                            static_cast<double>(s - beforeWindow) / static_cast<double>(recentSteps - beforeWindow);
                        t = o.now - 18000 + 18003 * k + static_cast<double>(random() % 1000) / 1000;
                    }
                    timedStep(w, random, index++, t);
                    if (s % 997 == 500) timedStep(w, random, index++, o.now - 30 * kDay);  // replayed, out of order
                    if (s % 1009 == 3) timedStep(w, random, index - 2, t);                 // a repeated index
                    if (s == recentSteps / 2) userInput(w, c, true);
                }
                modified = o.now - 30;
            }
            bytes += w.bytes();
            lines += w.lines();
        }
        setModified(path, modified);
    }
    std::printf("conversations %d\nlines %" PRIu64 "\nbytes %" PRIu64 "\n", o.conversations, lines, bytes);
    return 0;
}
