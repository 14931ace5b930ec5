// Who an agent belongs to: maintainers, handing it over, and taking over one handed to you.
export { OwnershipSection, useOwnershipMark } from "./OwnershipSection";
export { HandedToYou } from "./HandedToYou";
export { WorkspaceComputerSwitch } from "./WorkspaceComputerSwitch";
