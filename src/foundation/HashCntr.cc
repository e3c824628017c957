// The exported instantiation of the key/data pair over the library's strings
// and its stream operator.
#include "qelLib/HashCntr.h"

template class HashCntr<MString, MString>;
template std::ostream& operator<< <MString, MString>(std::ostream& os,
                                                     const HashCntr<MString, MString>& c);
