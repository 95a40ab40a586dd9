// vantrel_common is the sum of the areas below common/; each area is a library of its own.
