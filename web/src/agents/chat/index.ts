// A person's private chat with an agent, shown by the main view for conversations of kind
// "agent", and the context a voice host fills with the chat's call button and bar.
export { ChatView, type ChatViewProps } from "./ChatView";
export { ChatCallHost, type ChatCallHostValue, type ChatCallButtonProps } from "./callHost";
export { callButtonLabel, importAllowed } from "./logic";
