// kvx::ColorBalanceManagerTemplate<TBalancer> runs the colour balance of the
// projectors layer by layer across several task runs. It owns the balancer
// of the layer being balanced (TBalancer: BalanceColors, GetNumLayer,
// GetReferenceProjectorMeasurements, reference-counted), counts the layers
// done and keeps the reference colour measured on one layer as the target of
// the next. While layers remain, BalanceColorsAllLayers returns 19, so the
// task engine runs the balancing step again after its wait.
//
//   manager->InitializeActiveColorBalancer();
//   configure(manager->GetActiveColorBalancer());   // gold colour from layer 1 on
//   return manager->BalanceColorsAllLayers();       // 19, ..., 19, 0
//
// The balancer is made by the protected virtual CreateActiveColorBalancer,
// which tests replace to script it.
#ifndef kvxColorBalanceManagerTemplate_h
#define kvxColorBalanceManagerTemplate_h

#include "kvxErrorCode.h"
#include "kvxObject.h"

namespace kvx
{
template <class TBalancer> class ColorBalanceManagerTemplate : public Object
{
public:
  typedef Object Superclass;
  char const *GetClassName() const override { return "ColorBalanceManager"; }

  int GetActiveColorBalanceLayer() const { return m_ActiveLayer; }
  TBalancer *GetActiveColorBalancer() const { return m_ActiveColorBalancer; }
  // The reference projector's red, green and blue of the last layer
  // balanced (0, 0, 0 before the first).
  void GetReferenceRGB(float *rgb) const
  {
    for (int c = 0; c < 3; ++c)
    {
      rgb[c] = m_ReferenceRGB[c];
    }
  }
  // The next run starts with the first layer; the balancer is kept.
  void Reset() { m_ActiveLayer = 0; }
  void InitializeActiveColorBalancer() { CreateActiveColorBalancer(); }

  // One balancing step of the active layer: its code while it fails or goes
  // on (balancer and layer kept); once it is done, 19 while further layers
  // remain, else 0, and the next layer becomes active without a balancer.
  int BalanceColorsAllLayers()
  {
    if (!m_ActiveColorBalancer)
    {
      kvxErrorMacro(<< "No colour balancer for layer " << m_ActiveLayer);
      return KVX_INVALID_PARAMETERS;
    }
    if (int const code = m_ActiveColorBalancer->BalanceColors())
    {
      return code;
    }
    int result = KVX_SUCCESS;
    if (m_ActiveLayer < m_ActiveColorBalancer->GetNumLayer() - 1)
    {
      m_ActiveColorBalancer->GetReferenceProjectorMeasurements(m_ReferenceRGB);
      result = KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
    }
    PrepareForNextLayer();
    return result;
  }

protected:
  ColorBalanceManagerTemplate() = default;
  ~ColorBalanceManagerTemplate() override { DestroyActiveColorBalancer(); }

  // Replaces the active balancer by a new one.
  virtual void CreateActiveColorBalancer()
  {
    DestroyActiveColorBalancer();
    m_ActiveColorBalancer = TBalancer::New();
  }
  void DestroyActiveColorBalancer()
  {
    if (m_ActiveColorBalancer)
    {
      m_ActiveColorBalancer->UnRegister();
      m_ActiveColorBalancer = nullptr;
    }
  }
  void PrepareForNextLayer()
  {
    DestroyActiveColorBalancer();
    ++m_ActiveLayer;
  }

  int m_ActiveLayer = 0;
  TBalancer *m_ActiveColorBalancer = nullptr;
  float m_ReferenceRGB[3] = {0.0f, 0.0f, 0.0f};

private:
  ColorBalanceManagerTemplate(ColorBalanceManagerTemplate const &) = delete;
  void operator=(ColorBalanceManagerTemplate const &) = delete;
};
} // namespace kvx

#endif
