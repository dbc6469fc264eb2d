// The command-line options of kvx-projsim's search answer:
//   --search-port P     the UDP port it listens on (5320; 0 turns the answer off)
//   --search-reply F    ordinary, extended, busy (status 33) or silent
//
//   if (kvx::projsim::TakeSearchOption(option, value, i, search)) continue;
#ifndef kvxSearchCommandLine_h
#define kvxSearchCommandLine_h

#include "kvxSearchResponder.h"

#include <memory>
#include <string>
#include <vector>

namespace kvx
{
namespace projsim
{
struct SearchCommandLine
{
  int Port = 5320;
  SearchReplyForm Form = SearchReplyForm::Ordinary;
  bool Bad = false; // an option of the search with a bad value
};

inline constexpr char SearchUsage[] =
    "search answer:     [--search-port P] [--search-reply ordinary|extended|busy|silent]\n";

// Takes one option (and its value, moving i on); false when it is none of
// the search's options or its value is bad (then Bad is set).
bool TakeSearchOption(std::string const &option, char const *value, int &i,
                      SearchCommandLine &search);
// Starts the answer for the simulated projectors, each under its name in
// `names` (the control replies' name); null when it is off or its port
// cannot be bound (the reason on standard error: the TCP side goes on).
std::unique_ptr<SearchResponder> StartSearchAnswer(SearchCommandLine const &search, int projectors,
                                                   std::string const &firstAddress,
                                                   std::vector<std::string> const &names = {});
} // namespace projsim
} // namespace kvx

#endif
