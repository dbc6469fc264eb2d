#include "kvxSearchCommandLine.h"

#include <cstdio>
#include <cstdlib>

namespace kvx
{
namespace projsim
{
bool TakeSearchOption(std::string const &option, char const *value, int &i,
                      SearchCommandLine &search)
{
  if (option != "--search-port" && option != "--search-reply")
    return false;
  if (value == nullptr)
  {
    search.Bad = true;
    return false;
  }
  ++i;
  std::string v = value;
  if (option == "--search-port")
  {
    char *end = nullptr;
    long port = std::strtol(value, &end, 10);
    if (*end != 0 || port < 0 || port > 65535)
    {
      search.Bad = true;
      return false;
    }
    search.Port = static_cast<int>(port);
    return true;
  }
  if (v == "ordinary")
    search.Form = SearchReplyForm::Ordinary;
  else if (v == "extended")
    search.Form = SearchReplyForm::Extended;
  else if (v == "busy")
    search.Form = SearchReplyForm::Busy;
  else if (v == "silent")
    search.Form = SearchReplyForm::Silent;
  else
  {
    search.Bad = true;
    return false;
  }
  return true;
}

std::unique_ptr<SearchResponder> StartSearchAnswer(SearchCommandLine const &search, int projectors,
                                                   std::string const &firstAddress,
                                                   std::vector<std::string> const &names)
{
  if (search.Port == 0)
    return nullptr;
  auto responder = std::make_unique<SearchResponder>(
      SearchResponderOptions{projectors, firstAddress, search.Port, search.Form});
  for (int p = 0; p < projectors && p < static_cast<int>(names.size()); ++p)
  {
    SearchProjector settings = responder->Get(p);
    settings.Name = names[static_cast<std::size_t>(p)];
    responder->Set(p, settings);
  }
  std::string error;
  if (!responder->Start(&error))
  {
    std::fprintf(stderr, "kvx-projsim: no search answer: %s\n", error.c_str());
    return nullptr;
  }
  std::printf("answering the search on %s-%s and their broadcast, UDP %d\n",
              responder->Address(0).c_str(), responder->Address(projectors - 1).c_str(),
              responder->Port());
  return responder;
}
} // namespace projsim
} // namespace kvx
