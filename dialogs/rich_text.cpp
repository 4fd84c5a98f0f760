/*
 * Reads an RTF or plain text into a RichDocument. RtfReader walks the text byte by byte with a
 * stack of GroupState: "{" pushes a copy of the top and "}" pops it, so formatting and destination
 * changes made inside a group end with it. Control words change the top state, the alignment or
 * the font and colour tables. Text bytes go wherever the top destination says: into a font name,
 * into the colour table, nowhere, or into the current paragraph's runs, merging with the last run
 * when its formatting matches. Font and colour indices are resolved as each character arrives, so
 * the tables must precede the text that uses them.
 */
#include "dialogs/rich_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "platform/system_services.h"

namespace vendrel::dialogs {

namespace {

// Character formatting, saved and restored with each group.
struct CharFormat {
  int font = -1;  // index into the font table
  // 24 half points is 12 points, the same size as RichRun's default.
  int half_points = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int color = 0;  // index into the colour table, 0 the automatic colour
  int unicode_skip = 1;  // fallback characters after \u
};

// Chooses what Character does with a text byte.
enum class Destination { Text, FontTable, ColorTable, Skip };

struct GroupState {
  CharFormat format;
  Destination destination = Destination::Text;
};

// The Windows-1252 byte of a Unicode character ("?" when it has none).
unsigned char UnicodeToCp1252(int32_t code) {
  std::string utf8;
  if (code < 0x80) {
    utf8 += char(code);
  } else if (code < 0x800) {
    utf8 += char(0xC0 | (code >> 6));
    utf8 += char(0x80 | (code & 0x3F));
  } else {
    utf8 += char(0xE0 | ((code >> 12) & 0x0F));
    utf8 += char(0x80 | ((code >> 6) & 0x3F));
    utf8 += char(0x80 | (code & 0x3F));
  }
  return static_cast<unsigned char>(platform::Cp1252FromUtf8(utf8)[0]);
}

// The -1 lets the caller drop a malformed \' escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each word names a destination whose group is dropped as a whole.
bool IsSkippedDestination(std::string_view word) {
  static constexpr std::string_view kSkipped[] = {
      "stylesheet", "info",     "pict",    "header",  "footer",    "headerl", "headerr",
      "footerl",    "footerr",  "object",  "fldinst", "themedata", "listtable",
      "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "latentstyles", "datastore",
      "colorschememapping", "filetbl", "revtbl", "footnote", "bkmkstart", "bkmkend"};
  for (std::string_view skipped : kSkipped)
    if (word == skipped) return true;
  return false;
}

class RtfReader {
 public:
  explicit RtfReader(std::string_view text) : text_(text) {}

  RichDocument Read() {
    // The base group is never popped by EndGroup, so the stack is never empty and a stray "}" does
    // no harm.
    groups_.push_back({});
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      switch (c) {
        case '{':
          groups_.push_back(groups_.back());
          break;
        case '}':
          EndGroup();
          break;
        case '\\':
          ControlWord();
          break;
        // Bare line breaks in RTF carry no text; only \par or an escaped line break ends a
        // paragraph.
        case '\r':
        case '\n':
          break;
        default:
          Character(static_cast<unsigned char>(c));
      }
    }
    // Flushes trailing text without adding an empty final paragraph.
    EndParagraph(/*keep_empty=*/false);
    return std::move(document_);
  }

 private:
  GroupState& Group() { return groups_.back(); }
  CharFormat& Format() { return Group().format; }

  void EndGroup() {
    // A name written as "{\f0 Arial;}" is finished when its group closes.
    if (Group().destination == Destination::FontTable && !font_name_.empty()) FinishFont();
    if (groups_.size() > 1) groups_.pop_back();
  }

  // " Times New Roman;" is stored as "Times New Roman" under font_index_; a name that trims to
  // nothing stores nothing.
  void FinishFont() {
    std::string name = font_name_;
    while (!name.empty() && (name.back() == ';' || name.back() == ' ')) name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    if (!name.empty()) fonts_[font_index_] = name;
    font_name_.clear();
  }

  void ControlWord() {
    // Reached just after a backslash; a non-letter makes it a control symbol, otherwise letters
    // form the word and an optional "-" and digits its value, as in "\fs28 " giving fs with 28.
    if (pos_ >= text_.size()) return;
    const char first = text_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(first))) {
      ++pos_;
      ControlSymbol(first);
      return;
    }
    const size_t start = pos_;
    while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    const std::string_view word = text_.substr(start, pos_ - start);
    bool has_value = false;
    bool negative = false;
    int64_t value = 0;
    if (pos_ < text_.size() && text_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      has_value = true;
      // Digits beyond the cap are consumed but no longer added, so the value stays within int.
      if (value < 100000000) value = value * 10 + (text_[pos_] - '0');
      ++pos_;
    }
    if (negative) value = -value;
    // One space after a control word is its delimiter, not text.
    if (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    Apply(word, has_value, int(value));
  }

  void ControlSymbol(char c) {
    switch (c) {
      case '\\':
      case '{':
      case '}':
        Character(static_cast<unsigned char>(c));
        break;
      case '~':
        Character(0xA0);
        break;
      case '_':
        Character('-');
        break;
      case '\'': {
        // Both following characters are consumed even when they are not hex, and then nothing is
        // emitted; with fewer than two left nothing is consumed.
        if (pos_ + 1 < text_.size()) {
          const int high = HexValue(text_[pos_]), low = HexValue(text_[pos_ + 1]);
          pos_ += 2;
          if (high >= 0 && low >= 0) Character(static_cast<unsigned char>(high * 16 + low));
        }
        break;
      }
      case '*':
        // The mark applies to the group it appears in, so "{\*\anything ...}" is dropped up to its
        // "}".
        Group().destination = Destination::Skip;
        break;
      case '\r':
      case '\n':
        EndParagraph(true);
        break;
      default:
        break;  // \- (optional hyphen) and other symbols show nothing
    }
  }

  void Apply(std::string_view word, bool has_value, int value) {
    CharFormat& format = Format();
    // "\b" and "\b1" turn bold on, "\b0" turns it off.
    const bool on = !has_value || value != 0;
    if (word == "fonttbl") {
      Group().destination = Destination::FontTable;
    } else if (word == "colortbl") {
      Group().destination = Destination::ColorTable;
      // Entries are added one by one at each ";" in Character.
      colors_.clear();
      color_ = {0, 0, 0};
      color_given_ = false;
    } else if (IsSkippedDestination(word)) {
      Group().destination = Destination::Skip;
    } else if (Group().destination == Destination::FontTable) {
      if (word == "f") {
        if (!font_name_.empty()) FinishFont();
        font_index_ = value;
      }
    } else if (Group().destination == Destination::ColorTable) {
      // Any control word, even one besides these three, marks the entry as given, so it is not
      // read as the automatic colour.
      color_given_ = true;
      if (word == "red") color_[0] = value;
      if (word == "green") color_[1] = value;
      if (word == "blue") color_[2] = value;
    } else if (word == "f") {
      format.font = value;
    } else if (word == "fs") {
      // "\fs" without a positive value leaves the size unchanged.
      if (has_value && value > 0) format.half_points = value;
    } else if (word == "b") {
      format.bold = on;
    } else if (word == "i") {
      format.italic = on;
    } else if (word == "ul") {
      format.underline = on;
    } else if (word == "ulnone") {
      format.underline = false;
    } else if (word == "cf") {
      // Only an index; Character resolves it, giving 0 when out of range.
      format.color = value;
    } else if (word == "plain") {
      const int skip = format.unicode_skip;
      format = CharFormat();
      format.unicode_skip = skip;
    } else if (word == "pard") {
      // \pard resets only the alignment; it does not end the paragraph.
      align_ = RichAlign::Left;
    } else if (word == "ql") {
      align_ = RichAlign::Left;
    } else if (word == "qc") {
      align_ = RichAlign::Center;
    } else if (word == "qr") {
      align_ = RichAlign::Right;
    } else if (word == "qj") {
      align_ = RichAlign::Justify;
    } else if (word == "par") {
      EndParagraph(true);
    } else if (word == "line") {
      Character('\n');
    } else if (word == "tab") {
      Character('\t');
    } else if (word == "uc") {
      format.unicode_skip = std::max(0, value);
    } else if (word == "u") {
      Character(UnicodeToCp1252(value < 0 ? value + 65536 : value));
      SkipFallback(format.unicode_skip);
    } else if (word == "lquote") {
      Character(0x91);
    } else if (word == "rquote") {
      Character(0x92);
    } else if (word == "ldblquote") {
      Character(0x93);
    } else if (word == "rdblquote") {
      Character(0x94);
    } else if (word == "bullet") {
      Character(0x95);
    } else if (word == "endash") {
      Character(0x96);
    } else if (word == "emdash") {
      Character(0x97);
    }
  }

  // Skips [count] fallback characters after \u (an escaped byte counts as one).
  void SkipFallback(int count) {
    while (count > 0 && pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '{' || c == '}') return;
      if (c == '\\') {
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
          pos_ += 4;
        } else {
          return;  // a control word ends the fallback
        }
      } else {
        ++pos_;
      }
      --count;
    }
  }

  // Routes a byte by the top group's destination; only Text bytes reach the runs.
  void Character(unsigned char c) {
    switch (Group().destination) {
      case Destination::Skip:
        return;
      case Destination::FontTable:
        font_name_ += char(c);
        return;
      case Destination::ColorTable:
        if (c == ';') {
          // The first entry left empty is the automatic colour (black).
          const int32_t color = color_given_ ? color_[0] | (color_[1] << 8) | (color_[2] << 16) : 0;
          colors_.push_back(color);
          color_ = {0, 0, 0};
          color_given_ = false;
        }
        return;
      case Destination::Text:
        break;
    }
    const CharFormat& format = Format();
    RichRun run;
    auto font = fonts_.find(format.font);
    // An index missing from the font table leaves RichRun's default font name.
    if (font != fonts_.end()) run.font = font->second;
    run.half_points = format.half_points;
    run.bold = format.bold;
    run.italic = format.italic;
    run.underline = format.underline;
    run.color = format.color >= 0 && size_t(format.color) < colors_.size()
                    ? colors_[size_t(format.color)]
                    : 0;
    std::vector<RichRun>& runs = paragraph_.runs;
    // Consecutive characters with equal formatting extend one run instead of making a run per
    // byte.
    if (!runs.empty() && SameFormat(runs.back(), run)) {
      runs.back().text += char(c);
    } else {
      run.text = std::string(1, char(c));
      runs.push_back(std::move(run));
    }
  }

  static bool SameFormat(const RichRun& a, const RichRun& b) {
    return a.font == b.font && a.half_points == b.half_points && a.bold == b.bold &&
           a.italic == b.italic && a.underline == b.underline && a.color == b.color;
  }

  void EndParagraph(bool keep_empty) {
    // Only in Text destination, so a \par inside a skipped group adds no paragraph; the alignment
    // is read at the paragraph's end, so \qc anywhere in it centres the whole paragraph.
    if (Group().destination != Destination::Text) return;
    if (!keep_empty && paragraph_.runs.empty()) return;
    paragraph_.align = align_;
    document_.paragraphs.push_back(std::move(paragraph_));
    paragraph_ = RichParagraph();
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::vector<GroupState> groups_;
  std::map<int, std::string> fonts_;
  // The table entry number the name being read will be stored under.
  int font_index_ = 0;
  std::string font_name_;
  std::vector<int32_t> colors_;
  std::array<int32_t, 3> color_{};
  bool color_given_ = false;
  RichAlign align_ = RichAlign::Left;
  RichParagraph paragraph_;
  RichDocument document_;
};

// "a\r\nb\n" gives paragraphs "a" and "b"; "a\n\nb" gives "a", an empty paragraph with no runs,
// and "b"; an empty text gives none, because a last empty line ends the loop.
RichDocument ReadPlainText(std::string_view text) {
  RichDocument document;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (end == text.size() && line.empty()) break;
    RichParagraph paragraph;
    if (!line.empty()) {
      RichRun run;
      run.text = std::string(line);
      paragraph.runs.push_back(std::move(run));
    }
    document.paragraphs.push_back(std::move(paragraph));
    start = end + 1;
  }
  return document;
}

}  // namespace

// Every paragraph, the last included, is followed by "\n", and empty ones give a bare "\n".
std::string RichDocument::PlainText() const {
  std::string text;
  for (const RichParagraph& paragraph : paragraphs) {
    for (const RichRun& run : paragraph.runs) text += run.text;
    text += '\n';
  }
  return text;
}

RichDocument ParseRichText(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  if (text.substr(start).starts_with("{\\rtf")) return RtfReader(text.substr(start)).Read();
  return ReadPlainText(text);
}

}  // namespace vendrel::dialogs
