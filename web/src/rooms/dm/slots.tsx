import type { ConversationSlots } from "../../conversation/slots";
import { BringInDialog } from "../lazy";
import { privateRoomCheck } from "../check/run";
import { DmActions } from "./DmActions";

export { DmsHost } from "./DmsHost";

export const dmSlots: ConversationSlots = {
  headerActions: { dmActions: (props) => <DmActions {...props} /> },
  privateRoomCheck,
  bringInAgent: (props) => <BringInDialog {...props} />,
};
