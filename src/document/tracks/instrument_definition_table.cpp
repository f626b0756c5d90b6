// The instrument definition table (see instrument_definition_table.h). Main thread.
#include "document/tracks/instrument_definition_table.h"

InstrumentDefinition InstrumentDefinitionTable[kInstrumentTypeCount] = {};
