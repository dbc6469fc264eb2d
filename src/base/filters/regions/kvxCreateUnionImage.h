// kvx::CreateUnionImage<T> sets 255 on the mask's pixels that lie in the
// mesh, keeping what the mask held unless ResetImage is set: run once per
// mesh, the mask ends as the pixels covered by any mesh.
#ifndef kvxCreateUnionImage_h
#define kvxCreateUnionImage_h

#include "kvxCreateImageFromMesh.h"

namespace kvx
{
template <class T> class CreateUnionImage : public CreateImageFromMesh<T>
{
public:
  char const *GetClassName() const override { return "CreateUnionImage"; }
  static CreateUnionImage *New() { return new (std::nothrow) CreateUnionImage; }

  void Update() override
  {
    if (!this->HasMask())
    {
      kvxErrorMacro(<< "No mask to draw into");
      return;
    }
    if (this->m_ResetImage)
    {
      unsigned char *p = this->m_Output->GetDataPointer();
      std::fill_n(p, int64_t(this->m_Output->GetWidth()) * this->m_Output->GetHeight(),
                  (unsigned char)0);
    }
    this->PaintTriangles(0);
  }

protected:
  CreateUnionImage() = default;
  ~CreateUnionImage() override = default;
};
} // namespace kvx

#endif
