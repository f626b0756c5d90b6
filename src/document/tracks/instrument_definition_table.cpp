// The instrument definition table (see instrument_definition_table.h): the records of ids 0..1023, zeroed
// until recognition/instrument_definitions.h fills them or "Instruments.dat" is read. Relies on nothing
// else. Main thread.
#include "document/tracks/instrument_definition_table.h"

InstrumentDefinition InstrumentDefinitionTable[kInstrumentTypeCount] = {};
