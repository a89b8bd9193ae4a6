// Placeholder for a library whose classes are not written yet.
