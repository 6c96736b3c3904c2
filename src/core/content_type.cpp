/*
 * Picks a media type for served bytes. Unless the path ends in .svg, the bytes are sniffed first.
 * A table of fixed byte signatures at fixed offsets is checked in order, then a shell-script
 * opening, then XML and HTML openings after leading white space. If none matches, the type comes
 * from the path's last extension, with text/html for anything unlisted.
 */
#include "content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace tallybook {
namespace {

// One signature: `magic` must appear exactly at byte `offset` of the data for the data to count as
// `type`.
struct Signature {
  std::size_t offset;
  std::string_view magic;
  std::string_view type;
};

// Checked top to bottom, and the first match wins. Entries with embedded zero bytes give their
// length explicitly, since a string_view built from a plain literal would stop at the first zero.
constexpr std::array kBinarySignatures{
    Signature{0, "\x89PNG\r\n\x1a\n", "image/png"},
    Signature{0, "\xFF\xD8\xFF", "image/jpeg"},
    Signature{0, "GIF87a", "image/gif"},
    Signature{0, "GIF89a", "image/gif"},
    Signature{8, "WEBP", "image/webp"},
    Signature{0, std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
    Signature{0, "wOFF", "font/woff"},
    Signature{0, "wOF2", "font/woff2"},
    Signature{0, "OTTO", "font/otf"},
    Signature{0, std::string_view("\x00\x01\x00\x00\x00", 5), "font/ttf"},
    Signature{0, "ID3", "audio/mpeg"},
    Signature{0, "OggS", "audio/ogg"},
    Signature{0, "fLaC", "audio/x-flac"},
    Signature{4, "ftyp", "video/mp4"},
    Signature{0, "\x1A\x45\xDF\xA3", "video/webm"},
    Signature{0, "PK\x03\x04", "application/zip"},
    Signature{0, "\x1F\x8B", "application/gzip"},
    Signature{0, "%PDF-", "application/pdf"},
};

// Markup openings, matched case-insensitively after leading white space and
// followed by a space or ">".
constexpr std::array kHtmlTags{"<!doctype html", "<html", "<head", "<body", "<script", "<iframe",
                               "<title", "<style", "<table", "<div", "<p", "<!--"};

bool hasAt(std::string_view data, const Signature& s) {
  // The size test keeps substr from reading past the end of short data.
  return data.size() >= s.offset + s.magic.size() && data.substr(s.offset, s.magic.size()) == s.magic;
}

bool startsWithTag(std::string_view data, std::string_view tag) {
  // The data must be longer than the tag because the byte after the tag is inspected.
  if (data.size() <= tag.size()) return false;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    // Tags are stored in lower case, so only the data is folded; e.g. "<HTML>" matches "<html".
    if (std::tolower(static_cast<unsigned char>(data[i])) != tag[i]) return false;
  }
  const char next = data[tag.size()];
  // "<!--" needs no separator, but the others do, so "<pre>" does not count as "<p".
  return tag == "<!--" || next == ' ' || next == '>';
}

std::string_view sniff(std::string_view data) {
  for (const Signature& s : kBinarySignatures) {
    if (hasAt(data, s)) return s.type;
  }
  // Tested before white space is skipped, so only a "#!" at the very first byte counts.
  if (data.starts_with("#!")) return "text/x-shellscript";
  const std::size_t start = data.find_first_not_of(" \t\n\r\f");
  // Empty or white-space-only data sniffs as nothing and falls back to the extension.
  if (start == std::string_view::npos) return {};
  const std::string_view text = data.substr(start);
  if (text.starts_with("<?xml")) return "text/xml";
  const bool isHtml = std::any_of(kHtmlTags.begin(), kHtmlTags.end(),
                                  [&](std::string_view tag) { return startsWithTag(text, tag); });
  return isHtml ? "text/html" : std::string_view{};
}

std::string_view byExtension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  // No dot gives an empty extension. The dot is searched for in the whole path, so "a.d/b" yields
  // "d/b". Both cases end in text/html.
  const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
  if (ext == "css" || ext == "less" || ext == "sass" || ext == "styl") return "text/css";
  if (ext == "csv") return "text/csv";
  if (ext == "ico") return "image/vnd.microsoft.icon";
  if (ext == "js" || ext == "mjs") return "text/javascript";
  if (ext == "json") return "application/json";
  if (ext == "jsonld") return "application/ld+json";
  if (ext == "mp4") return "video/mp4";
  if (ext == "bin") return "application/octet-stream";
  if (ext == "rtf") return "application/rtf";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "txt") return "text/plain";
  // Also taken for .html files and for paths without an extension, such as client-side routes.
  return "text/html";
}

}  // namespace

std::string_view contentTypeFor(std::span<const std::uint8_t> bytes, std::string_view path) {
  if (!path.ends_with(".svg")) {
    const std::string_view sniffed = sniff(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // An empty result means nothing matched, so the extension decides.
    if (!sniffed.empty()) return sniffed;
  }
  return byExtension(path);
}

}  // namespace tallybook
