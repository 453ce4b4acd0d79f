// Test adapters are added to this library as they land.
