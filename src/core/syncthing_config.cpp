/*
 * Finds Syncthing's config.xml and takes from it what is needed to reach its REST API on this
 * machine. syncthingConfigPaths lists the candidate files, readSyncthingConfig returns the text of
 * the first one that is a regular file within kMaxSyncthingConfigSize, and readSyncthingGui turns
 * that text into a key and a URL. The XML is never parsed: after comments are cut out, plain
 * string searches find the first `<gui>` element and its `<address>` and `<apikey>` children. Any
 * shape these searches do not expect gives nullopt rather than a guess.
 */
#include "syncthing_config.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tallybook {
namespace {

// The text of the first `<tag>…</tag>` in `xml`, without nested elements.
std::optional<std::string_view> elementText(std::string_view xml, std::string_view tag) {
  // Appended piece by piece: GCC 12 warns wrongly about "<" + std::string.
  std::string open = "<";
  open.append(tag).append(">");
  std::string close = "</";
  close.append(tag).append(">");
  const std::size_t start = xml.find(open);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t from = start + open.size();
  const std::size_t end = xml.find(close, from);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view text = xml.substr(from, end - from);
  // A `<` inside the value means a child element, so the value is refused rather than cut short at
  // it.
  if (text.find('<') != std::string_view::npos) return std::nullopt;
  return text;
}

// The `<gui …>…</gui>` element's content and its start tag's attributes.
std::optional<std::pair<std::string_view, std::string_view>> guiElement(std::string_view xml) {
  std::size_t start = xml.find("<gui");
  // Skips longer tags that start with "<gui", such as "<guiSettings>": only whitespace or `>` may
  // follow the name. "<gui tls=\"true\">" is kept.
  while (start != std::string_view::npos && xml.substr(start + 4, 1).find_first_of(" \t\r\n>") == std::string_view::npos)
    start = xml.find("<gui", start + 4);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t tagEnd = xml.find('>', start);
  const std::size_t end = xml.find("</gui>", start);
  // Refuses a start tag with no `>` of its own, as in "<gui </gui>", where the first `>` found
  // belongs to the end tag.
  if (tagEnd == std::string_view::npos || end == std::string_view::npos || end < tagEnd) return std::nullopt;
  // First the raw attribute text between "<gui" and `>`, then the text between the start and end
  // tags.
  return std::pair{xml.substr(start + 4, tagEnd - start - 4), xml.substr(tagEnd + 1, end - tagEnd - 1)};
}

// `xml` without its comments, which may hold an old `<gui>` of their own; an
// unterminated one runs to the end.
std::string withoutComments(std::string_view xml) {
  std::string kept;
  for (;;) {
    const std::size_t start = xml.find("<!--");
    kept.append(xml.substr(0, start));
    // With no further "<!--", substr(0, npos) has already appended the whole remainder, and end
    // stays npos, so the loop returns.
    const std::size_t end = start == std::string_view::npos ? start : xml.find("-->", start + 4);
    if (end == std::string_view::npos) return kept;
    // Drops everything through the three characters of "-->" and looks for the next comment.
    xml.remove_prefix(end + 3);
  }
}

bool isKeyChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The port of a "host:port" address whose host is this machine.
std::optional<std::string_view> loopbackPort(std::string_view address) {
  // The last colon splits the address, so "[::]:8384" gives host "[::]" and port "8384", and
  // ":8384" gives an empty host, which counts as this machine.
  const std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = address.substr(0, colon);
  const std::string_view port = address.substr(colon + 1);
  if (host != "127.0.0.1" && host != "localhost" && host != "0.0.0.0" && host != "" && host != "[::]")
    return std::nullopt;
  // At most five digits, so `value` cannot overflow before the range check below.
  if (port.empty() || port.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (const char c : port) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  // Port 0 and values such as "70000" are refused; the digits are returned as written.
  if (value == 0 || value > 65535) return std::nullopt;
  return port;
}

// The file's text, when it is a regular file no larger than the limit, even
// if it grew since it was looked at.
std::optional<std::string> readBounded(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting when a FIFO stands at the path.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  // `text` is engaged only for a regular file; for anything else the read loop never runs and
  // nullopt is returned.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) text.emplace();
  char chunk[65536];
  while (text) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    // A read interrupted by a signal is retried rather than taken as a failure.
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) break;
    // The limit is checked on every chunk, so a file that grows while it is read is still refused;
    // resetting `text` also ends the loop.
    if (got < 0 || text->size() + static_cast<std::size_t>(got) > kMaxSyncthingConfigSize) {
      text.reset();
    } else {
      text->append(chunk, static_cast<std::size_t>(got));
    }
  }
  ::close(fd);
  return text;
}

std::string withDefault(const std::string& value, const std::string& home, const char* fallback) {
  // An empty XDG value becomes its default: home "/home/a" with an empty xdgState gives
  // "/home/a/.local/state".
  return value.empty() ? home + fallback : value;
}

}  // namespace

std::vector<std::string> syncthingConfigPaths(const std::string& home, const std::string& xdgState,
                                              const std::string& xdgConfig) {
  return {withDefault(xdgState, home, "/.local/state") + "/syncthing/config.xml",
          withDefault(xdgConfig, home, "/.config") + "/syncthing/config.xml"};
}

std::optional<std::string> readSyncthingConfig(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    // A missing, unreadable, non-regular or oversized file falls through to the next path.
    if (auto text = readBounded(path)) return text;
  }
  return std::nullopt;
}

std::optional<SyncthingGui> readSyncthingGui(std::string_view configXml) {
  const std::string xml = withoutComments(configXml);
  const auto gui = guiElement(xml);
  if (!gui) return std::nullopt;
  const auto [attributes, content] = *gui;
  // Only the exact text `enabled="false"` disables the GUI; any other spelling counts as enabled.
  if (attributes.find("enabled=\"false\"") != std::string_view::npos) return std::nullopt;
  const auto address = elementText(content, "address");
  const auto key = elementText(content, "apikey");
  // The key must be 1 to 128 characters, all letters, digits, '-' or '_'.
  if (!address || !key || key->empty() || key->size() > 128) return std::nullopt;
  for (const char c : *key) {
    if (!isKeyChar(c)) return std::nullopt;
  }
  const auto port = loopbackPort(*address);
  if (!port) return std::nullopt;
  const bool tls = attributes.find("tls=\"true\"") != std::string_view::npos;
  return SyncthingGui{std::string(*key), std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::string(*port)};
}

}  // namespace tallybook
