// What the fake host answers in the interoperability tests: two attached
// apps, a small view tree in two states (so that two snapshots differ), and
// one reply of every other bridge method. Values carry a "/" here and there,
// which tool results escape and resources do not.

export const targetIdentifier = 'T-1';

export const targets = [
  {
    targetIdentifier,
    applicationName: 'Demo',
    bundleIdentifier: 'app.example.demo',
    deviceDescription: 'iPhone 15 / simulator',
    operatingSystemDescription: 'iOS 17.4',
    deviceKind: 'phone',
    serverVersion: 7,
  },
  // Without an application name: listed as a resource under its identifier.
  { targetIdentifier: 'T-2', deviceKind: 'mac', serverVersion: 3 },
];

function viewNode(objectIdentifier, className, frame, children = []) {
  return {
    objectIdentifier,
    className,
    frame,
    isHidden: false,
    alpha: 1,
    representsKeyWindow: className === 'UIWindow',
    childObjectIdentifiers: children.map((child) => child.objectIdentifier),
    children,
  };
}

const screen = { x: 0, y: 0, width: 390, height: 844 };

/// The tree before an interaction: a window holding a view holding a label.
export const treeBefore = [
  viewNode('0xA1', 'UIWindow', screen, [
    viewNode('0xB1', 'UIView', screen, [viewNode('0xC1', 'UILabel', { x: 20, y: 100, width: 200, height: 24 })]),
  ]),
];

/// The tree after it: the label moved and a button appeared beside it.
export const treeAfter = [
  viewNode('0xA1', 'UIWindow', screen, [
    viewNode('0xB1', 'UIView', screen, [
      viewNode('0xC1', 'UILabel', { x: 40, y: 100, width: 200, height: 24 }),
      viewNode('0xC2', 'UIButton', { x: 20, y: 140, width: 120, height: 44 }),
    ]),
  ]),
];

const alphaAttribute = {
  identifier: 'BasicViewClass_Alpha',
  displayTitle: 'Alpha',
  isUserCustom: false,
  kind: 'double',
  value: 1,
};

const attributeGroups = [
  {
    identifier: 'BasicViewClass',
    isUserCustom: false,
    isSwiftUIGroup: false,
    sections: [{ identifier: 'Appearance', attributes: [alphaAttribute, { identifier: 'Text', isUserCustom: false, kind: 'string', value: 'Sign in / up' }] }],
  },
];

export const searchResult = {
  matches: [
    {
      objectIdentifier: '0xC1',
      className: 'UILabel',
      title: 'Sign in / up',
      frame: treeBefore[0].children[0].children[0].frame,
      isHidden: false,
      alpha: 1,
      depth: 2,
      ancestorObjectIdentifiers: ['0xA1', '0xB1'],
      pathDescription: 'UIWindow > UIView > UILabel',
      matchedFields: ['className'],
      secureContent: false,
    },
  ],
  totalMatchCount: 1,
  truncated: false,
  searchedNodeCount: 3,
  searchedFields: ['className', 'title'],
};

export const attributesReadResult = { groups: attributeGroups, detailsCached: true, secureContent: false };

export const detailsReadResult = {
  details: [{ objectIdentifier: '0xC1', groups: attributeGroups, secureContent: false }],
  failedIdentifiers: ['0xDEAD'],
};

/// A 1x1 transparent PNG.
export const pngBase64 =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==';

export const screenshotResult = {
  objectIdentifier: '0xC1',
  mode: 'group',
  imageData: pngBase64,
  mimeType: 'image/png',
  pixelWidth: 1,
  pixelHeight: 1,
  sourcePixelWidth: 1,
  sourcePixelHeight: 1,
  byteCount: 70,
  frame: { x: 20, y: 100, width: 200, height: 24 },
  servedFromCache: false,
  containsSecureContent: false,
};

export const selectorListResult = {
  className: 'UILabel',
  selectors: ['setText:', 'text', 'textColor'],
  totalCount: 3,
  truncated: false,
  includesArguments: true,
};

export const refreshResult = {
  targetIdentifier,
  rootObjectIdentifiers: ['0xA1'],
  nodeCount: 3,
  previousNodeCount: 3,
  durationMilliseconds: 12,
};

export const invocationResult = {
  description: '<UILabel: 0x600000abc123; frame = (20 100; 200 24)>',
  returnedVoid: false,
  returnObject: { objectIdentifier: '0xE1', memoryAddress: '0x600000abc123', classChainList: ['UILabel', 'UIView', 'NSObject'] },
  secureContent: false,
};

export const modificationResult = {
  attributeIdentifier: 'BasicViewClass_Alpha',
  requestedValue: { kind: 'double', data: 0.5 },
  effectiveAttribute: { ...alphaAttribute, value: 0.5 },
  effectiveMatchesRequested: true,
  frame: { x: 20, y: 100, width: 200, height: 24 },
  bounds: { x: 0, y: 0, width: 200, height: 24 },
  isHidden: false,
  alpha: 0.5,
  secureContent: false,
};

/// The script the test host starts with: one standing answer per method.
export const hostScript = {
  methods: {
    ping: { result: { serverVersion: '2.4 (build 7/1)' } },
    'targets.list': { result: { targets } },
    'hierarchy.read': { result: { roots: treeBefore } },
    'hierarchy.find': { result: searchResult },
    'attributes.read': { result: attributesReadResult },
    'details.read': { result: detailsReadResult },
    'screenshot.read': { result: screenshotResult },
    'selectors.list': { result: selectorListResult },
    // A refresh takes a moment on a real host.
    'hierarchy.refresh': { result: refreshResult, delayMilliseconds: 50 },
    'invoke.method': { result: invocationResult },
    'attribute.modify': { result: modificationResult },
  },
};
