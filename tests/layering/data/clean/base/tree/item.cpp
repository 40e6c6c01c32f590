#include "item.h"

#include <vector>

#include "moc_item.cpp"
