// The SWIG interface of KVXWrapper: the module whose generated tables sit
// beside the hand-written natives in the one library, under the same rules
// (kvxJniConventions.h). Generated with
//   swig -c++ -java -noproxy -package swig -module KVXSwigWrapper kvxKVXWrapper.i
// the natives land in swig.KVXSwigWrapperJNI as Java_swig_KVXSwigWrapperJNI_*, each
// taking the handle and its own arguments (no proxy objects).
// The classes of each table are %included below this block by the files
// that expose them; the typemaps here carry the rules:
//  - a 0 self handle gives the zero result and calls nothing;
//  - std::wstring (by value or const &): a null String throws
//    NullPointerException "null std::wstring"; results go out as UTF-16;
//  - KVX_WSTRING_LIST: a list of wide strings ended by an empty one, from a
//    String[] argument or to a String[] result;
//  - KVX_INT_CELL: an int & output as an int[] cell ("array null", "Array
//    must contain at least 1 element"; element 0 written after the call);
//  - KVX_JAVA_IMAGE: the camera picture as a java.awt.Image.
// Pointers, references and values by handle keep SWIG's own rules, whose
// texts ("Attempt to dereference null <type>", "<type> const & reference is
// null") and exception table are the binding's.
%module KVXSwigWrapper

%{
#include "kvxJniConventions.h"
#include <memory>
#include <string>
%}

%include "std_string.i"

// A null reference argument: "<type> & reference is null" (or "<type>
// const & reference is null"), spelled as the declaration writes the type.
%typemap(in) SWIGTYPE & %{
  $1 = *($&1_ltype)&$input;
  if (!$1)
  {
    SWIG_JavaThrowException(jenv, SWIG_JavaNullPointerException, "$1_type reference is null");
    return $null;
  }
%}
%typemap(in) bool &, signed char &, unsigned char &, short &, unsigned short &, int &,
    unsigned int &, long &, unsigned long &, long long &, unsigned long long &, float &,
    double & %{
  $1 = *($&1_ltype)&$input;
  if (!$1)
  {
    SWIG_JavaThrowException(jenv, SWIG_JavaNullPointerException, "$1_type reference is null");
    return $null;
  }
%}

// Constructors and destructors only where a table declares them.
%nodefaultctor;
%nodefaultdtor;

// std::string arguments: a null String is "null std::string".
%typemap(in) std::string %{
  if (!kvx::jni::ToString(jenv, $input, $1))
  {
    return $null;
  }
%}
%typemap(in) std::string const & ($*1_ltype text) %{
  if (!kvx::jni::ToString(jenv, $input, text))
  {
    return $null;
  }
  $1 = &text;
%}
%typemap(out) std::string %{ $result = kvx::jni::FromString(jenv, $1); %}

// A null object handle: nothing is called.
%typemap(check) SWIGTYPE *self %{
  if (!$1)
  {
    return $null;
  }
%}

// Wide strings.
%typemap(jni) std::wstring, std::wstring const & "jstring"
%typemap(jtype) std::wstring, std::wstring const & "String"
%typemap(jstype) std::wstring, std::wstring const & "String"
%typemap(javain) std::wstring, std::wstring const & "$javainput"
%typemap(javaout) std::wstring, std::wstring const & { return $jnicall; }
%typemap(in) std::wstring %{
  if (!kvx::jni::ToWString(jenv, $input, $1))
  {
    return $null;
  }
%}
%typemap(in) std::wstring const & ($*1_ltype text) %{
  if (!kvx::jni::ToWString(jenv, $input, text))
  {
    return $null;
  }
  $1 = &text;
%}
%typemap(out) std::wstring %{ $result = kvx::jni::FromWString(jenv, $1); %}
%typemap(out) std::wstring const & %{ $result = kvx::jni::FromWString(jenv, *$1); %}

// Lists of wide strings ended by an empty string.
%typemap(jni) std::wstring *KVX_WSTRING_LIST, std::wstring const *KVX_WSTRING_LIST "jobjectArray"
%typemap(jtype) std::wstring *KVX_WSTRING_LIST, std::wstring const *KVX_WSTRING_LIST "String[]"
%typemap(jstype) std::wstring *KVX_WSTRING_LIST, std::wstring const *KVX_WSTRING_LIST "String[]"
%typemap(javain) std::wstring *KVX_WSTRING_LIST, std::wstring const *KVX_WSTRING_LIST "$javainput"
%typemap(javaout) std::wstring *KVX_WSTRING_LIST, std::wstring const *KVX_WSTRING_LIST {
    return $jnicall;
  }
%typemap(in) std::wstring *KVX_WSTRING_LIST (std::unique_ptr<std::wstring[]> list) %{
  list = kvx::jni::ToWStringList(jenv, $input);
  if (!list)
  {
    return $null;
  }
  $1 = list.get();
%}
%typemap(out) std::wstring *KVX_WSTRING_LIST, std::wstring const *KVX_WSTRING_LIST %{
  $result = kvx::jni::FromWStringList(jenv, $1);
%}

// int & outputs as int[] cells, checked in argument order before the call.
%typemap(jni) int &KVX_INT_CELL "jintArray"
%typemap(jtype) int &KVX_INT_CELL "int[]"
%typemap(jstype) int &KVX_INT_CELL "int[]"
%typemap(javain) int &KVX_INT_CELL "$javainput"
%typemap(in) int &KVX_INT_CELL (int cell = 0) %{
  if (!kvx::jni::CheckIntCell(jenv, $input))
  {
    return $null;
  }
  $1 = &cell;
%}
%typemap(argout) int &KVX_INT_CELL %{ kvx::jni::SetIntCell(jenv, $input, cell$argnum); %}

// The camera picture.
%typemap(jni) kvx::ImageContainer *KVX_JAVA_IMAGE "jobject"
%typemap(jtype) kvx::ImageContainer *KVX_JAVA_IMAGE "java.awt.Image"
%typemap(jstype) kvx::ImageContainer *KVX_JAVA_IMAGE "java.awt.Image"
%typemap(javaout) kvx::ImageContainer *KVX_JAVA_IMAGE { return $jnicall; }
%typemap(out) kvx::ImageContainer *KVX_JAVA_IMAGE %{
  $result = kvx::jni::ImageFromContainer(jenv, $1);
%}

// The natives written by hand share the one Java class with the generated ones.
%include "kvxHandWrittenNatives.i"

// The tables.
%include "kvxDisplayClasses.i"
%include "kvxScreenClasses.i"
%include "kvxCameraClasses.i"
%include "kvxSequenceClasses.i"
%include "kvxHardwareClasses.i"
%include "kvxDataFileClasses.i"
%include "kvxConfigurationClasses.i"
%include "kvxAdvancedOptionsClasses.i"
%include "kvxSerialPortClasses.i"
