export { MessageRow, type MessageRowProps } from "./MessageRow";
export { MessageItem } from "./MessageItem";
export { FOLD_ABOVE, FOLDED_HEIGHT } from "./RowBody";
export { EDIT_PLACEHOLDER } from "./InlineEditor";
export { SampleMembersContext } from "./world";
export { RowStates, RowStatesProvider, useRowState } from "./rowState";
