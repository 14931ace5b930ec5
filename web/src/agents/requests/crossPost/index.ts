// Cross-posts: an agent asks to post something in another conversation.
export { CrossPostLine } from "./CrossPostLine";
export { crossPostsClient, useCrossPostsClient, type CrossPostsClient } from "./client";
export type { CrossPost } from "./phrases";
