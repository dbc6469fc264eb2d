// kvx::ComponentDisplayOwner is what a component display needs of the array
// display it belongs to: the local display that draws this computer's
// monitors and the working remote-display connector of its computer list.
// The connector is asked for at every use, so a swap of connectors applies to
// every later picture.
//
//   class NetworkDisplay : public ArrayOfComponentsDisplay, public ComponentDisplayOwner
#ifndef kvxComponentDisplayOwner_h
#define kvxComponentDisplayOwner_h

namespace kvx
{
class Display;
class RemoteDisplayInterface;

class ComponentDisplayOwner
{
public:
  // Null when the owner has none.
  virtual Display *GetComponentLocalDisplay() const = 0;
  virtual RemoteDisplayInterface *GetComponentConnector() const = 0;

protected:
  ComponentDisplayOwner() = default;
  virtual ~ComponentDisplayOwner() = default;
  ComponentDisplayOwner(ComponentDisplayOwner const &) = delete;
  ComponentDisplayOwner &operator=(ComponentDisplayOwner const &) = delete;
};
} // namespace kvx

#endif
