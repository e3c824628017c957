// The exported instantiation of the value list over the library's strings.
#include "qelLib/LinkedList.h"

template class LinkedList<MString>;
