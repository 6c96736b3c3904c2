#pragma once

#include "bundle_builder.hpp"

#include <map>
#include <string>

namespace tallybook {

// A small page laid out as the real one is: an entry document, modules, an
// .html page, a folder index, a non-ASCII name.
inline const std::map<std::string, std::string> kSamplePage{
    {"/index.html", "<!doctype html><title>Tallybook</title>"},
    {"/_app/env.js", "export const env={}"},
    {"/_app/version.json", R"({"version":"1"})"},
    {"/_app/immutable/assets/0.abc.css", "body{}"},
    {"/about.html", "<html><p>about \xFF"},
    {"/docs/index.html", "<html><p>docs"},
    {"/caf\xC3\xA9.js", "export default 1"},
};

inline const AssetBundle& sampleBundle() {
  static const BuiltBundle built = buildBundle(kSamplePage);
  static const AssetBundle bundle = built.view();
  return bundle;
}

}  // namespace tallybook
