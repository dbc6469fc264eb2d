#include "kvxFixedArray.h"
#include "kvxHashTable.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSmartPointer.h"
#include "kvxStack.h"
#include "kvxTestSupport.h"
#include "kvxVarArray.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <gtest/gtest.h>
#include <vector>

template class kvx::detail::GrowableBuffer<int>;
template class kvx::detail::GrowableBuffer<kvx::Vector2>;
template class kvx::Stack<int>;
template class kvx::Stack<kvx::Vector2>;
template class kvx::VarArray<int>;
template class kvx::VarArray<int *>;
template class kvx::HashTable<kvx::Vector2 const *>;
template class kvx::RunLengthEncodedArray<unsigned char>;
template class kvx::RunLengthEncodedImage<unsigned char>;
template class kvx::FixedArray<kvx::Vector2, 3>;
