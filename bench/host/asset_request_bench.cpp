// What one request costs the host: lookup and decompression of the largest
// file of the embedded page (goal: 0.2 ms), and the size of the bundle
// (goal: 25,000 bytes compressed).
#include "embedded_bundle.hpp"
#include "scheme_response.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main() {
  const tallybook::AssetBundle& bundle = tallybook::embeddedBundle();
  std::size_t compressed = 0, original = 0;
  // Assumes at least one entry, since front() of an empty list is undefined.
  const tallybook::AssetEntry* largest = &bundle.entries.front();
  for (const tallybook::AssetEntry& entry : bundle.entries) {
    // Stored bytes are the compressed size; the looked-up size is the original.
    compressed += entry.content.size();
    const std::size_t size = bundle.lookup(entry.path)->size();
    original += size;
    // The strict comparison keeps the earlier of two equally large files.
    if (size > bundle.lookup(largest->path)->size()) largest = &entry;
  }
  std::printf("bundle: %zu files, %zu bytes compressed from %zu (goal: <= 25000 compressed)\n",
              bundle.entries.size(), compressed, original);

  const std::string url = std::string(tallybook::kOrigin) + std::string(largest->path);
  // Each of the 9 rounds times 200 requests and keeps the average per request, so one slow round
  // moves only its own sample.
  constexpr int kRounds = 9, kRequests = 200;
  std::vector<double> perRequest;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRequests; ++i) tallybook::respondToRequest(bundle, url);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    perRequest.push_back(elapsed.count() / kRequests);
  }
  // After sorting, index 9 / 2 = 4 is the median of the nine rounds and the front is the fastest.
  std::sort(perRequest.begin(), perRequest.end());
  std::printf("request for %.*s (%zu bytes compressed): median %.4f ms, best %.4f ms (goal: <= 0.2 ms)\n",
              static_cast<int>(largest->path.size()), largest->path.data(), largest->content.size(),
              perRequest[kRounds / 2], perRequest.front());
}
