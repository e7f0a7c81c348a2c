#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Marks a text a person reads, for the translation tools, in the context its translation is
// looked up in. The text itself is the source; the core never translates: the interface does,
// where it shows the text.
#define HALVORN_TR_NOOP(context, text) text

namespace halvorn {

// The context of every text the core marks.
inline constexpr const char* coreTextContext = "Core";

// Turns a marked source text (context `coreTextContext`) into the text shown. The command-line
// modes keep the source; the interface passes its translator.
using Translate = std::string (*)(const char* source);

inline std::string untranslated(const char* source) { return source; }

// The template with %1 ... %9 replaced by the arguments, so a translation can order them.
std::string fillTemplate(std::string_view pattern, std::initializer_list<std::string_view> arguments);

}  // namespace halvorn
