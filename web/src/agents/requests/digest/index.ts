// The away digest a stand-in posts when its person is back.
export { DigestCard, type DigestCardProps } from "./DigestCard";
export { digestBody, digestWhere, outcomeBadge, type Digest, type DigestItem } from "./phrases";
