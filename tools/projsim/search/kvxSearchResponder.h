// kvx::projsim::SearchResponder answers the LAN projector search for the
// simulated projectors, and listens only on their addresses (UDP 5320 unless
// given, with SO_REUSEADDR): a socket bound to each simulated projector's own
// address (127.0.0.2, ...) takes the requests to it and sends its replies
// (the searcher drops what comes from its own address), and one bound to the
// broadcast address of their network (127.255.255.255 on loopback, else the
// first address's /24) takes broadcasts, which every projector answers. Per projector the reply can
// be the ordinary form (status 32), the extended form, busy (status 33) or silence, sent once or
// twice, with the flag bits of byte 91, byte 95 and the mark 8.
//
//   kvx::projsim::SearchResponder responder({.Projectors = 3, .Port = 0});
//   if (!responder.Start(&error)) ...; int port = responder.Port();
#ifndef kvxSearchResponder_h
#define kvxSearchResponder_h

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvx
{
namespace projsim
{
enum class SearchReplyForm
{
  Ordinary,
  Extended,
  Busy,
  Silent
};

struct SearchProjector
{
  SearchReplyForm Form = SearchReplyForm::Ordinary;
  std::string Name; // default "PROJECTOR <n>", n from 1
  uint8_t Flags91 = 0;
  int8_t Byte95 = 0;
  bool Unchecked = false; // the mark 8 at offset 16
  int Copies = 1;         // how often each reply is sent
};

struct SearchResponderOptions
{
  int Projectors = 1;
  std::string FirstAddress = "127.0.0.2";
  int Port = 5320; // 0: the system chooses
  SearchReplyForm Form = SearchReplyForm::Ordinary;
};

class SearchResponder
{
public:
  explicit SearchResponder(SearchResponderOptions options);
  ~SearchResponder();
  SearchResponder(SearchResponder const &) = delete;
  SearchResponder &operator=(SearchResponder const &) = delete;

  bool Start(std::string *error = nullptr);
  void Stop();
  int Port() const { return port_; }
  std::string Address(int projector) const;

  void Set(int projector, SearchProjector const &settings);
  SearchProjector Get(int projector) const;
  // Requests a projector received (follow-ups of kind 5 included).
  int Requests(int projector) const;
  int FollowUps(int projector) const;

  // The reply of a projector to a request (empty for silence).
  static std::vector<uint8_t> Reply(SearchProjector const &p, std::string const &address,
                                    uint8_t const *request);

private:
  void Serve();
  // One datagram of a socket; projector -1: the broadcast socket.
  void Answer(int fd, int projector);
  // Network byte order.
  uint32_t BroadcastAddress() const;

  SearchResponderOptions options_;
  std::vector<uint32_t> addresses_; // network byte order
  std::vector<int> replySockets_;
  std::vector<SearchProjector> projectors_;
  std::vector<int> requests_, followUps_;
  mutable std::mutex mutex_;
  int listen_ = -1;
  int wake_ = -1;
  int port_ = 0;
  std::thread thread_;
};
} // namespace projsim
} // namespace kvx

#endif
