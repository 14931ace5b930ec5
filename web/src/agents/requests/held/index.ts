// Held knowledge: the card for the requester and the line in the conversation.
export { HeldCard } from "./HeldCard";
export { HeldLine } from "./HeldLine";
export { registerHeldRows } from "./rows";
export { heldItem, type HeldItem } from "./phrases";
