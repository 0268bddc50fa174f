/*
 * Checks a name one decoded UTF-8 code point at a time and refuses it at the first that cannot be
 * decoded or is not allowed. ASCII is decided by plain ranges, the rest by the C library's
 * classes.
 */
#include "shell/event_name.hpp"

#include <locale.h>
#include <wctype.h>

#include "shell/utf8_text.hpp"

namespace tarnwick {

namespace {

// The C library's Unicode character classes, independent of the user's locale settings.
locale_t unicode_classes() {
  static const locale_t classes = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return classes;
}

bool is_letter_or_digit(char32_t code_point) {
  if (code_point < 0x80) {
    return (code_point >= 'a' && code_point <= 'z') || (code_point >= 'A' && code_point <= 'Z') ||
           (code_point >= '0' && code_point <= '9');
  }
  const locale_t classes = unicode_classes();
  // If the locale could not be created, no character beyond ASCII counts as a letter: "é" is then
  // refused while "e" still passes.
  return classes != static_cast<locale_t>(0) &&
         iswalnum_l(static_cast<wint_t>(code_point), classes) != 0;
}

}  // namespace

bool is_valid_event_name(std::string_view name) {
  std::size_t index = 0;
  while (index < name.size()) {
    const auto code_point = next_code_point(name, index);
    if (!code_point) return false;
    const char32_t c = *code_point;
    if (c != '-' && c != '/' && c != ':' && c != '_' && !is_letter_or_digit(c)) return false;
  }
  return true;
}

}  // namespace tarnwick
