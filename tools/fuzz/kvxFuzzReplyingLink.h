// A camera-server link for the client fuzz targets: every command is
// answered with the next line of the input (a transport writes at most
// MaximumReply - 1 characters), or with a link failure when the line starts
// with '!'.
#ifndef kvxFuzzReplyingLink_h
#define kvxFuzzReplyingLink_h

#include "kvxInterfaceToCameraServer.h"

#include <algorithm>
#include <string_view>

namespace kvx
{
namespace fuzz
{
class ReplyingLink : public InterfaceToCameraServer
{
public:
  kvxNewMacro(ReplyingLink);

  void SetReplies(std::string_view replies) { m_Replies = replies; }

  int Open(int, char *, int, int, int, int) override { return KVX_SUCCESS; }
  int SendAndWaitWithRetries(char *line, int length, char *const reply) override
  {
    return SendAndWait(line, length, reply);
  }
  int SendAndWait(char *, int, char *const reply) override
  {
    size_t const end = std::min(m_Replies.find('\n'), m_Replies.size());
    std::string_view const next = m_Replies.substr(0, end);
    m_Replies.remove_prefix(std::min(end + 1, m_Replies.size()));
    if (!next.empty() && next[0] == '!')
    {
      return KVX_COMMAND_TIMEOUT;
    }
    size_t const n = std::min(next.size(), size_t(MaximumReply - 1));
    if (reply)
    {
      std::copy_n(next.begin(), n, reply);
      reply[n] = '\0';
    }
    return KVX_SUCCESS;
  }
  int SendNoWait(char *, int) override { return KVX_SUCCESS; }

protected:
  ReplyingLink() = default;
  ~ReplyingLink() override = default;

private:
  std::string_view m_Replies;
};
} // namespace fuzz
} // namespace kvx

#endif
