/// Why something cannot be opened, in words to show the reader as they are.
export class Refusal extends Error {}
