// The exported instantiation of the pointer list that chains hash-table pairs.
#include "qelLib/pLinkedList.h"

template class pLinkedList<HashCntr<MString, MString>>;
