// The exported instantiation of the hash table from strings to strings.
#include "qelLib/MHashTable.h"

template class MHashTable<MString, MString>;
