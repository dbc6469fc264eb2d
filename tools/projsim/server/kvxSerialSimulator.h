// kvx::projsim::SerialSimulator serves one simulated projector on a serial
// line: the far end of a pseudo-terminal pair in the tests. A thread reads
// the bytes, puts the frames together by their length field and writes the
// projector's replies back.
//
//   int master = ..., slave = ...; openpty(&master, &slave, name, nullptr, nullptr);
//   kvx::projsim::SerialSimulator simulator(master);
//   ... the library opens `name` as a serial port.
#ifndef kvxSerialSimulator_h
#define kvxSerialSimulator_h

#include "kvxSimulatedProjector.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace kvx
{
namespace projsim
{
class SerialSimulator
{
public:
  // Serves `fd` (not taken over) until destroyed.
  explicit SerialSimulator(int fd);
  ~SerialSimulator();
  SerialSimulator(SerialSimulator const &) = delete;
  SerialSimulator &operator=(SerialSimulator const &) = delete;

  void With(std::function<void(SimulatedProjector &)> const &change);
  // The frames received so far.
  int Frames() const { return m_Frames; }

private:
  void Serve();

  int m_Fd;
  std::mutex m_Lock;
  SimulatedProjector m_Projector;
  std::atomic<int> m_Frames{0};
  std::atomic<bool> m_Stop{false};
  std::thread m_Thread;
};
} // namespace projsim
} // namespace kvx

#endif
